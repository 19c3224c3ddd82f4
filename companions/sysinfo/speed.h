// The speed figures of System Information, measured on the spot: integer
// arithmetic, memory copying, and writing and reading a file on a drive
// through the DOS file services, as a program of the time would.
#pragma once

#include <string>

namespace crv {

class Dos;

// Integer operations per second over about `ms` milliseconds.
double measureInteger(int ms);
// Bytes copied in memory per second over about `ms` milliseconds.
double measureMemory(int ms);

struct DiskSpeed {
  double writeBytesPerSec = 0;  // written and committed to the disk
  double readBytesPerSec = 0;
};
// Writes a scratch file of `bytes` in the DOS directory `dir` ("C:\"),
// commits it, reads it back and deletes it. False with the DOS error's
// words in `error` when the drive cannot take it; nothing stays behind.
bool measureDisk(Dos& dos, const std::string& dir, size_t bytes, DiskSpeed& out,
                 std::string& error);

}  // namespace crv
