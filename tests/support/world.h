// A place for one end-to-end run of a program: drive C: with its
// configuration file (first line "C") and CRV310\DATA, and a state directory
// of its own, in a temporary directory that goes when the object goes.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/pty_harness.h"

namespace crv::test {

class DesktopWorld {
 public:
  DesktopWorld();
  ~DesktopWorld();
  DesktopWorld(const DesktopWorld&) = delete;
  DesktopWorld& operator=(const DesktopWorld&) = delete;

  const std::filesystem::path& base() const { return base_; }
  // CORVELLE_DRIVES and CORVELLE_STATE for these directories, and TZ=UTC.
  PtyProgram::Options options() const;

 private:
  std::filesystem::path base_;
};

}  // namespace crv::test
