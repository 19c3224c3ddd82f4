// A place for one end-to-end run of the programs: drive C: with its
// configuration file (first line "C", the home drive) and CRV310\DATA, and a
// state directory of its own (the DOS clock), in a temporary directory that
// goes when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_harness.h"

namespace crv::test {

class DesktopWorld {
 public:
  DesktopWorld();
  ~DesktopWorld();
  DesktopWorld(const DesktopWorld&) = delete;
  DesktopWorld& operator=(const DesktopWorld&) = delete;

  const std::filesystem::path& base() const { return base_; }
  // CORVELLE_DRIVES and CORVELLE_STATE for these directories, and TZ=UTC
  // (so that file stamps read back as set); args go after argv[0].
  PtyProgram::Options options(std::vector<std::string> args = {}) const;

  // The host path of a file on drive C: ('/' between the parts).
  std::filesystem::path host(const std::string& rel) const;
  // Write a file on drive C:, making the directories it needs.
  void put(const std::string& rel, const std::string& content = "") const;
  // A file's content on drive C: ("" when there is none).
  std::string get(const std::string& rel) const;
  // Stamp a file on drive C: with a time, in UTC.
  void stamp(const std::string& rel, int y, int mo, int d, int h, int mi, int s) const;

 private:
  std::filesystem::path base_;
};

}  // namespace crv::test
