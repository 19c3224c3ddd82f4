/*
 * Builds a throwaway drive C: and state directory, and points a program at them through the
 * environment made in options(). put, get and stamp take paths relative to the drive and go
 * through host(), so a test can prepare files before a run and read them after it.
 */
#include "tests/support/world.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace crv::test {

namespace fs = std::filesystem;

DesktopWorld::DesktopWorld() {
  std::string tmpl = (fs::temp_directory_path() / "crv-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
  base_ = tmpl;
  fs::create_directories(base_ / "c" / "crv310" / "data");
  fs::create_directories(base_ / "state");
  put("crv.cfg", "C\r\n");
}

DesktopWorld::~DesktopWorld() {
  std::error_code ec;
  fs::remove_all(base_, ec);
}

PtyProgram::Options DesktopWorld::options(std::vector<std::string> args) const {
  PtyProgram::Options o;
  o.args = std::move(args);
  o.env = {"CORVELLE_DRIVES=C=" + (base_ / "c").string(),
           "CORVELLE_STATE=" + (base_ / "state").string(), "TZ=UTC"};
  return o;
}

fs::path DesktopWorld::host(const std::string& rel) const {
  return base_ / "c" / rel;
}

void DesktopWorld::put(const std::string& rel, const std::string& content) const {
  fs::create_directories(host(rel).parent_path());
  std::ofstream(host(rel), std::ios::binary) << content;
}

std::string DesktopWorld::get(const std::string& rel) const {
  std::ifstream in(host(rel), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void DesktopWorld::stamp(const std::string& rel, int y, int mo, int d, int h, int mi, int s) const {
  std::tm t{};
  // tm counts years from 1900 and months from 0: February 1992 is 92 and 1. timegm reads the
  // fields as UTC whatever the local time zone.
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  const struct timespec times[2] = {{::timegm(&t), 0}, {::timegm(&t), 0}};
  if (::utimensat(AT_FDCWD, host(rel).c_str(), times, 0) != 0)
    throw std::runtime_error("cannot stamp " + host(rel).string());
}

}  // namespace crv::test
