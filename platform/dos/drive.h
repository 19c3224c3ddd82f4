// A drive as the settings describe it: its letter, the host directory behind
// it, its kind and medium. Apart from the drive layer so that what reads the
// settings needs nothing more of it.
#pragma once

#include <cstdint>
#include <string>

namespace crv {

enum class DriveKind { Fixed, Floppy };

// What a drive makes of host entries whose names start with a dot (the
// host's own way of keeping a file out of sight): DOS's Hidden attribute
// unless the entry's stored attributes say otherwise, plain entries, or
// nothing at all, as if the drive did not hold them.
enum class DotFiles { Hidden, Shown, Absent };

struct Drive {
  char letter = 'C';
  std::string root;  // host directory
  DriveKind kind = DriveKind::Fixed;
  std::string label;  // volume label, at most 11 characters; "" for none
  // Symbolic links are followed only while their target stays under the
  // root. Floppies hold foreign media, so this is on for them by default.
  bool linksInside = false;
  // What the medium holds, in bytes (a floppy's 1440K); 0 for the host file
  // system's own size. The free-space service reports within it.
  uint64_t capacity = 0;
  DotFiles dotFiles = DotFiles::Hidden;
};

// The capacity floppy-kind drives have unless their settings give a size.
constexpr uint64_t kDefaultFloppyBytes = 1440 * 1024;

}  // namespace crv
