// A test machine: headless backend, manual clock, and helpers to read the
// screen. Construct one per test; the routines reach it through pc().
#pragma once

#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "platform/host/headless.h"
#include "platform/pc/machine.h"

namespace crv::test {

// The characters of a screen's row from column col, n cells (to the end of
// the row by default).
std::string screenText(const Screen& s, int row, int col = 1, int n = -1);

class TestMachine {
 public:
  explicit TestMachine(const DateTime& start = {1992, 2, 4, 9, 30, 0}, int rows = 25)
      : clock(start), backend(clock), m(backend, clock, rows) {}

  ManualClock clock;
  HeadlessBackend backend;
  Machine m;

  // The characters of row r from column c, n cells (to the end of the row by default).
  std::string text(int row, int col = 1, int n = -1) const;
  uint8_t attr(int row, int col) const { return m.screen.at(row, col).attr; }
  uint8_t ch(int row, int col) const { return m.screen.at(row, col).ch; }
  const std::vector<Tone>& tones() const { return m.speaker.log(); }
  // True when every cell of the rectangle has the attribute.
  bool allAttr(int top, int left, int bottom, int right, uint8_t a) const;
  // A whole screen as text, one line per row, for failure messages.
  std::string dump() const;
  // Some row of the screen shows the text.
  bool shows(const std::string& text) const;
};

// Drives over fresh temporary directories, installed as the machine's drive
// layer: each letter of `letters` gets a directory; A: and B: are floppies,
// the others fixed. C: (or the first letter) is current, every drive at its
// root. The directories are removed with the object.
class TestDrives {
 public:
  explicit TestDrives(TestMachine& t, const std::string& letters = "ACD");
  // The same for a machine built with a backend of the test's own.
  explicit TestDrives(Machine& m, const std::string& letters = "ACD");
  ~TestDrives();
  TestDrives(const TestDrives&) = delete;
  TestDrives& operator=(const TestDrives&) = delete;

  // The host directory of a drive, and a host path under it ("dir/file").
  std::string root(char letter) const;
  std::string host(char letter, const std::string& rel) const;
  // Host-side file helpers: write (making parent directories) and read back.
  void put(char letter, const std::string& rel, const std::string& content = "") const;
  std::string get(char letter, const std::string& rel) const;
  bool exists(char letter, const std::string& rel) const;
  // Take a floppy's directory away (not ready) and give it back.
  void eject(char letter = 'A') const;
  void insert(char letter = 'A') const;

  std::string base;  // the temporary directory holding them all
  std::unique_ptr<Dos> dos;

 private:
  Machine& m_;
};

// A file system mounted on an existing directory for the length of a test
// ("tmpfs" with "ro" or "size=64k", "ramfs", or "bind": the directory over
// itself read-only, its files kept); ok is false, with the reason in
// error, where this process may not mount.
class TempMount {
 public:
  TempMount(const std::string& dir, const std::string& type, const std::string& options = "");
  ~TempMount();
  TempMount(const TempMount&) = delete;
  TempMount& operator=(const TempMount&) = delete;
  bool ok = false;
  std::string error;

 private:
  std::string dir_;
};

}  // namespace crv::test
