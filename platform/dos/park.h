// Parking the drives: everything written to a drive's host file system put
// on the disk (syncfs), as parking the heads made a PC safe to switch off.
#pragma once

#include <string>

namespace crv {

struct Drive;

// True when the file system holding the drive's directory has written all
// it holds; false with the reason in `error` (a floppy's missing directory,
// an I/O error).
bool parkDrive(const Drive& drive, std::string& error);

}  // namespace crv
