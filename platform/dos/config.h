// The configuration file all programs of the product share: "C:\CRV.CFG",
// whose first line names the home drive.
#pragma once

#include <string>

namespace crv {

class Dos;

constexpr const char* kConfigFile = "C:\\CRV.CFG";

// The first line of the configuration file as written, without its line
// end; like any DOS text file it ends at Ctrl+Z as well. Returns a DOS error
// code; `empty` is set when the file ends before its first byte, which a
// program reports as "Input past end of file".
int readConfigLine(Dos& dos, std::string& line, bool& empty);

}  // namespace crv
