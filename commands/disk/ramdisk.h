// Create RAM Drive: ask which RAM-disk driver the machine uses and the
// drive's size, and add the driver's DEVICE line at the end of c:\config.sys.
// The drive itself appears only after the machine is restarted.
#pragma once

#include <string>

namespace crv {

void MAKERAMDRV();

// Add one line (CR LF ended) at the end of a DOS text file, creating the file
// when it is missing. The line goes where DOS reads it: on a line of its own
// even when the file's last line has no line end, and before an end-of-file
// mark (Ctrl+Z), which stays last. A failure ends the program with an error
// report naming it, after the file has been given back its old length.
void appendTextLine(const std::string& dosPath, const std::string& line);

}  // namespace crv
