#include "tests/support/world.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace crv::test {

namespace fs = std::filesystem;

DesktopWorld::DesktopWorld() {
  std::string tmpl = (fs::temp_directory_path() / "crv-e2e-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
  base_ = tmpl;
  fs::create_directories(base_ / "c" / "crv310" / "data");
  fs::create_directories(base_ / "state");
  std::ofstream(base_ / "c" / "crv.cfg", std::ios::binary) << "C\r\n";
}

DesktopWorld::~DesktopWorld() {
  std::error_code ec;
  fs::remove_all(base_, ec);
}

PtyProgram::Options DesktopWorld::options() const {
  PtyProgram::Options o;
  o.env = {"CORVELLE_DRIVES=C=" + (base_ / "c").string(),
           "CORVELLE_STATE=" + (base_ / "state").string(), "TZ=UTC"};
  return o;
}

}  // namespace crv::test
