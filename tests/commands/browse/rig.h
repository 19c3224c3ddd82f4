// A machine for the browsing dialogues: drives over temporary directories
// and a backend that keeps the screen as it was at the last wait, so that a
// test can read a message that the dialogue clears again after its pause.
#pragma once

#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "tests/support/fixture.h"
#include "tests/support/recording.h"
#include "tests/support/screen_checks.h"
#include "util/drives.h"
#include "util/readdir.h"

namespace crv::test {

struct Rig : RecordingRig {
  explicit Rig(const std::string& letters = "ACD") : RecordingRig(letters) {}

  // Screen text as it was when the dialogue last waited.
  std::string seen(int row, int col = 1, int n = -1) const {
    return screenText(backend.seen, row, col, n);
  }
  std::string seenDump() const {
    std::string s;
    for (int r = 1; r <= backend.seen.rows(); ++r) s += seen(r) + "\n";
    return s;
  }
  // Text centred on a row as CENTER puts it, now and at the last wait.
  bool showsCentred(int row, const std::string& t) const {
    return text(row, centreCol(t), len(t)) == t;
  }
  bool sawCentred(int row, const std::string& t) const {
    return seen(row, centreCol(t), len(t)) == t;
  }

  // The answer typed at a prompt, with Enter.
  Rig& answer(const std::string& line) {
    backend.keys(line + "\r");
    return *this;
  }

 private:
  static int len(const std::string& t) { return static_cast<int>(t.size()); }
};

inline std::string trimRight(std::string s) {
  return s.erase(s.find_last_not_of(' ') + 1);
}

// The names READDIR gives for a pattern, in its order, as a table of
// lastRow rows holds them.
inline std::vector<std::string> listed(std::string spec, const std::string& filter,
                                       int lastRow = 255) {
  DirTable t = makeDirTable(lastRow);
  int count = 0;
  READDIR(spec, t, filter, count);
  std::vector<std::string> names;
  for (int i = 1; i <= count && i <= lastRow; ++i)
    names.push_back(t[static_cast<size_t>(i)][kDirName]);
  return names;
}

inline std::string currentDir() {
  std::string d;
  CURDIR(d);
  return d;
}

}  // namespace crv::test
