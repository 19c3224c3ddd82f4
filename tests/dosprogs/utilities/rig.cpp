#include "tests/dosprogs/utilities/rig.h"

#include <filesystem>

namespace crv::test {

std::string lastInsert(const std::string& screen) {
  const size_t at = screen.rfind("Insert ");
  if (at == std::string::npos) return "";
  return screen.substr(at, screen.find('\n', at) - at);
}

UtilRun runBackup(DiskWorld& w, const std::vector<std::string>& args) {
  UtilRun run;
  PtyProgram p("backup", w.options(args));
  int current = 0;
  run.status = answerPrompts(p, [&](const std::string& screen) {
    run.screen += screen;
    const std::string ask = lastInsert(screen);
    if (ask.starts_with("Insert last backup diskette")) {
      int last = 0;
      while (w.shelved(last + 1)) ++last;
      w.load(last);
      current = last;
      return std::string("x");
    }
    const int n = askedDiskette(ask);
    if (n != current) {
      if (current) w.shelve(current);
      if (w.shelved(n)) w.load(n);
      current = n;
      ++run.diskettes;
    }
    return std::string("x");
  });
  p.drain(50);
  run.screen += p.dump();
  if (current) w.shelve(current);
  return run;
}

UtilRun runRestore(DiskWorld& w, const std::vector<std::string>& args, const std::string& yesNo) {
  UtilRun run;
  PtyProgram p("restore", w.options(args));
  int current = 0, repeats = 0;
  size_t answered = 0;
  run.status = answerPrompts(p, [&](const std::string& screen) {
    run.screen += screen;
    std::string row = p.text(p.screen().cursorRow());
    if (row.find("(Y/N)?") != std::string::npos)
      return answered < yesNo.size() ? std::string(1, yesNo[answered++]) : std::string();
    const int n = askedDiskette(lastInsert(screen));
    // Asked again and again for one that is not there, the user gives up.
    if (n == current && ++repeats >= 3) return std::string("\x03");
    if (n != current) {
      repeats = 0;
      ++run.diskettes;
    }
    current = n;
    if (w.shelved(n)) {
      w.load(n);
    } else {
      std::filesystem::remove_all(w.root('A'));
      std::filesystem::create_directories(w.root('A'));
    }
    return std::string("x");
  });
  p.drain(50);
  run.screen += p.dump();
  return run;
}

}  // namespace crv::test
