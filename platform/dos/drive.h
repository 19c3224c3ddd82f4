// A drive as the settings describe it: its letter, the host directory behind
// it, its kind and medium. Apart from the drive layer so that what reads the
// settings needs nothing more of it.
#pragma once

#include <cstdint>
#include <string>

namespace crv {

enum class DriveKind { Fixed, Floppy };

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
};

// The capacity floppy-kind drives have unless their settings give a size.
constexpr uint64_t kDefaultFloppyBytes = 1440 * 1024;

}  // namespace crv
