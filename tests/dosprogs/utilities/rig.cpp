/*
 * Plays the user at the keyboard for BACKUP and RESTORE, and builds and lists the host trees those
 * tests work on. Both runners hand answerPrompts a callback that reads the asked number off the
 * screen, changes the diskette in A: and only then returns a key. The shelf in DiskWorld links the
 * two: runBackup leaves its diskettes there and runRestore loads them from it, so a restore comes
 * after a backup in the same world.
 */
#include "tests/dosprogs/utilities/rig.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host/products.h"

namespace crv::test {

void homeLike(DiskWorld& w) {
  namespace fs = std::filesystem;
  const fs::path h = w.root('D');
  w.put('D', ".bashrc", "alias ll='ls -l'\n");
  w.put('D', ".config/editor/settings.ini", "[view]\n");
  w.put('D', ".local/share/Trash/files/old report.txt", std::string(20000, 't'));
  const fs::path crv = h / ".local/share/corvelle/c/CRV310";
  fs::create_directories(crv / "DATA");
  w.put('D', ".local/share/corvelle/c/CRV.CFG", "C\r\n");
  linkHomePrograms(crv.string());
  fs::create_symlink("/usr", h / "usr");
  w.put('D', "notes.txt", "my notes\r\n");
  w.put('D', "Letters/to the bank.txt", "Dear Sir\r\n");
  // A relative target is resolved from the link's own directory, so this one stays inside the
  // drive.
  fs::create_symlink("Letters/to the bank.txt", h / "BANK.TXT");
}

std::map<std::string, std::string> hostTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = it->path().lexically_relative(root).string();
    // Asked before is_directory, which follows links and would list the link to /usr as a plain
    // "dir". The iterator does not enter linked directories by default.
    if (it->is_symlink()) {
      tree[rel] = "link to " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[rel] = "dir";
    } else {
      std::ifstream f(it->path(), std::ios::binary);
      tree[rel].assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
  }
  return tree;
}

std::string lastInsert(const std::string& screen) {
  // Searches from the end, as earlier prompts can still be on the screen. Without a line break
  // after it the rest of the screen is taken.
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
      // Counts up to the first gap: with 1, 2 and 3 on the shelf, last becomes 3.
      int last = 0;
      while (w.shelved(last + 1)) ++last;
      w.load(last);
      current = last;
      return std::string("x");
    }
    const int n = askedDiskette(ask);
    // The same number asked for again leaves the diskette where it is and is not counted twice.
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
  // The last diskette is still in the drive; shelving it completes the set for a later restore.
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
    // Looks at the cursor's row alone, since an answered question may still stand higher up.
    std::string row = p.text(p.screen().cursorRow());
    if (row.find("(Y/N)?") != std::string::npos)
      return answered < yesNo.size() ? std::string(1, yesNo[answered++]) : std::string();
    const int n = askedDiskette(lastInsert(screen));
    // Asked again and again for one that is not there, the user gives up.
    if (n == current && ++repeats >= 3) return std::string("\x03");
    if (n != current) {
      // A new number starts the count afresh. Asked for again it counts 1, 2, 3, so the third
      // repeat sends Ctrl+C.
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
