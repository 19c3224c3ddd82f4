// A machine for the file commands: drives over temporary directories and a
// backend that keeps every screen the command showed while it waited, so a
// test can read each file's line after the command has wiped it again.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/dirscan1.h"
#include "platform/pc/machine.h"
#include "tests/support/fixture.h"
#include "tests/support/recording.h"
#include "tests/support/screen_checks.h"
#include "util/readdir.h"

namespace crv::test {

struct FileRig : RecordingRig {
  explicit FileRig(const std::string& letters = "ACD") : RecordingRig(letters) {}

  // Whether some screen shown had text at (row, col), in attribute a when a >= 0.
  bool showed(int row, int col, const std::string& t, int a = -1) const {
    for (const Screen& s : backend.frames)
      if (screenText(s, row, col, static_cast<int>(t.size())) == t &&
          (a < 0 || s.at(row, col).attr == a))
        return true;
    return false;
  }
  bool showedCentred(int row, const std::string& t) const { return showed(row, centreCol(t), t); }
  std::string frameDump() const {
    std::string all;
    for (const Screen& s : backend.frames) {
      for (int r = 1; r <= 25; ++r) all += screenText(s, r, 1, -1) + "\n";
      all += std::string(80, '=') + "\n";
    }
    return all;
  }

  // What happens on the disk the first time a screen shows text: something
  // else changing the disk while the command waits on the user.
  FileRig& when(const std::string& text, std::function<void()> change) {
    backend.onPresent = [text, change = std::move(change), done = false](int, Machine& m) mutable {
      if (done || !screenShows(m.screen, text)) return;
      done = true;
      change();
    };
    return *this;
  }

  FileRig& answer(const std::string& line) {
    backend.keys(line + "\r");
    return *this;
  }
  // Answer the file selector with dir and tag the named files (upper case
  // 8.3 names), then end the list with Enter.
  FileRig& pick(const std::string& dir, const std::vector<std::string>& names) {
    answer(dir);
    std::vector<std::string> order = listedNames(dir);
    for (size_t i = 0; i < order.size(); ++i) {
      for (const std::string& n : names)
        if (n == order[i]) backend.key(" ");
      backend.ext(keys::kDown);
    }
    backend.key("\r");
    return *this;
  }

 private:
  static std::vector<std::string> listedNames(const std::string& dir) {
    DirTable t = makeDirTable(255);
    int count = 0;
    std::string spec = listPattern(dir);
    READDIR(spec, t, "RHSAN", count);
    std::vector<std::string> names;
    for (int i = 1; i <= count && i <= 255; ++i)
      names.push_back(unpadded(t[static_cast<size_t>(i)][kDirName]));
    return names;
  }
};

// The attributes of a file's line in a command's report: green (on blue)
// when the file was done, red when it was not.
constexpr int kGreen = 0x1A, kRed = 0x1C;

// A tagged name as the messages show it, padded to 12.
inline std::string padded(const std::string& name) {
  return name + std::string(12 - name.size(), ' ');
}

}  // namespace crv::test
