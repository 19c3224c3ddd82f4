/*
 * Builds a temporary tree with a drive directory, a state directory and a crv.cfg, and passes
 * their paths to a program through the environment in options(). The destructor removes the tree,
 * and a failed removal does not throw.
 */
#include "tests/support/shell_world.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace crv::test {

namespace fs = std::filesystem;

ShellWorld::ShellWorld() {
  char tmpl[] = "/tmp/crv-shell-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary directory");
  base_ = tmpl;
  fs::create_directories(base_ / "c" / "crv310" / "data");
  fs::create_directories(base_ / "state");
  std::ofstream(base_ / "c" / "crv.cfg", std::ios::binary) << "C\r\n";
}

ShellWorld::~ShellWorld() {
  std::error_code ec;
  fs::remove_all(base_, ec);
}

PtyProgram::Options ShellWorld::options() const {
  PtyProgram::Options o;
  o.env = {"CORVELLE_DRIVES=C=" + (base_ / "c").string(),
           "CORVELLE_STATE=" + (base_ / "state").string(), "TZ=UTC"};
  return o;
}

}  // namespace crv::test
