// A world for running the shell in a pseudo-terminal: drive C: in a
// temporary directory with its configuration file naming C: as the home
// drive and the home directory with its data directory, and a state
// directory of its own (the DOS clock), all removed afterwards.
#pragma once

#include <filesystem>

#include "tests/support/pty_harness.h"

namespace crv::test {

class ShellWorld {
 public:
  ShellWorld();
  ~ShellWorld();
  ShellWorld(const ShellWorld&) = delete;
  ShellWorld& operator=(const ShellWorld&) = delete;

  // The environment that maps the drives and the state directory (in UTC).
  PtyProgram::Options options() const;
  const std::filesystem::path& base() const { return base_; }

 private:
  std::filesystem::path base_;
};

}  // namespace crv::test
