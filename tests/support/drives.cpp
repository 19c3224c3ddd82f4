/*
 * Gives a machine DOS drives made of host directories, and mounts file systems for the lifetime of
 * an object. TestDrives installs its Dos in the machine by plain pointer, so the machine must
 * outlive it. Paths are built from the drive letter through root, and eject renames that directory
 * to a ".out" name until insert renames it back.
 */
#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/fixture.h"

namespace crv::test {

namespace fs = std::filesystem;

TestDrives::TestDrives(TestMachine& t, const std::string& letters) : TestDrives(t.m, letters) {}

TestDrives::TestDrives(Machine& m, const std::string& letters) : m_(m) {
  std::string tmpl = (fs::temp_directory_path() / "crvdrives-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  base = tmpl;
  std::vector<Drive> drives;
  for (char c : letters) {
    Drive d;
    d.letter = c;
    d.root = base + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    d.kind = (c == 'A' || c == 'B') ? DriveKind::Floppy : DriveKind::Fixed;
    d.linksInside = d.kind == DriveKind::Floppy;
    fs::create_directories(d.root);
    drives.push_back(d);
  }
  // The current drive counts from A: as 0, so C: is 2, and "BD", which has no C, starts on B: as
  // 1. letters must hold at least one capital letter.
  dos =
      std::make_unique<Dos>(drives, letters.find('C') != std::string::npos ? 2 : letters[0] - 'A');
  m_.dos = dos.get();
}

TestDrives::~TestDrives() {
  // The pointer is cleared only if it is still ours, so a Dos installed later by other code stays
  // in place.
  if (m_.dos == dos.get()) m_.dos = nullptr;
  dos.reset();
  std::error_code ec;
  fs::remove_all(base, ec);
}

std::string TestDrives::root(char letter) const {
  return base + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

std::string TestDrives::host(char letter, const std::string& rel) const {
  return root(letter) + "/" + rel;
}

void TestDrives::put(char letter, const std::string& rel, const std::string& content) const {
  fs::path p = host(letter, rel);
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << content;
}

std::string TestDrives::get(char letter, const std::string& rel) const {
  std::ifstream f(host(letter, rel), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool TestDrives::exists(char letter, const std::string& rel) const {
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  return fs::exists(fs::symlink_status(host(letter, rel), ec));
}

void TestDrives::eject(char letter) const {
  fs::rename(root(letter), root(letter) + ".out");
}

void TestDrives::insert(char letter) const {
  fs::rename(root(letter) + ".out", root(letter));
}

TempMount::TempMount(const std::string& dir, const std::string& type, const std::string& options)
    : dir_(dir) {
  unsigned long flags = 0;
  std::string data = options;
  // "ro" becomes a mount flag and leaves no data string, while "size=64k" is passed on as data
  // with no flags.
  if (data == "ro") {
    flags = MS_RDONLY;
    data.clear();
  }
  if (type == "bind") {  // the directory over itself, read-only: its files stay visible
    ok = ::mount(dir.c_str(), dir.c_str(), "none", MS_BIND, nullptr) == 0;
    // Linux ignores the read-only flag on the call that makes a bind mount, so a second call
    // remounts it read-only. If that is refused, the writable bind is taken off again.
    if (ok &&
        ::mount(dir.c_str(), dir.c_str(), "none", MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      ::umount2(dir.c_str(), MNT_DETACH);
      ok = false;
    }
    if (!ok) error = std::string("cannot bind-mount here: ") + std::strerror(errno);
  } else if (::mount(type.c_str(), dir.c_str(), type.c_str(), flags,
                     data.empty() ? nullptr : data.c_str()) == 0) {
    ok = true;
  } else {
    error = "cannot mount " + type + " here: " + std::strerror(errno);
  }
}

TempMount::~TempMount() {
  // MNT_DETACH takes the mount out of the tree at once, even while files on it are open.
  if (ok) ::umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace crv::test
