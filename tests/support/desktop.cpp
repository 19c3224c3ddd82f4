/*
 * Helpers that drive the shell through a pseudo-terminal and judge its state from the emulated
 * screen. The waits read output until a condition holds. On a time-out ASSERT_TRUE leaves only the
 * helper it stands in, so the calling code runs on unless it checks for a fatal failure.
 */
#include "tests/support/desktop.h"

#include <gtest/gtest.h>

#include <fstream>

namespace crv::test {

const std::string kDesktopBar =
    "  File  Directory  Disk  Office  Printers  Tools  Utilities         Help  Exit  ";

bool desktopShown(const PtyProgram& p) {
  return p.text(1) == kDesktopBar && p.cell(1, 2).attr == 0x70 && p.text(25, 1, 8) == "Corvelle" &&
         p.text(25).ends_with("Version 3.10") && p.cell(25, 80).attr == 0x70;
}

bool runsAProgram(const PtyProgram& p) {
  const std::string pid = std::to_string(p.pid());
  // The kernel lists a task's child process IDs here, so one readable word means a child exists.
  // If the file cannot be opened, the answer is false.
  std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
  std::string first;
  children >> first;
  return !first.empty();
}

void waitForDesktop(PtyProgram& p) {
  ASSERT_TRUE(p.waitFor([&] { return desktopShown(p) && !runsAProgram(p); })) << p.dump();
}

void chooseFromMenu(PtyProgram& p, char menu, char entry) {
  p.send(std::string("\x1b") + menu);
  // 0xDA is the upper left corner of a single-line box in code page 437.
  ASSERT_TRUE(p.waitFor([&] { return p.text(2).find('\xDA') != std::string::npos; })) << p.dump();
  p.send(std::string(1, entry));
}

void openDosPrompt(PtyProgram& p) {
  waitForDesktop(p);
  p.send(
      "\x1b"
      "t");
  ASSERT_TRUE(p.waitForText(8, 43, "\xB3 Shell To DOS")) << p.dump();
  p.send("d");
  ASSERT_TRUE(p.waitForText(3, 1, "C:\\>")) << p.dump();
}

bool screenHas(const PtyProgram& p, const std::string& text) {
  return p.dump().find(text) != std::string::npos;
}

void waitUntilShown(PtyProgram& p, const std::string& text) {
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, text); })) << "waiting for " << text << "\n"
                                                             << p.dump();
}

bool rowHas(const PtyProgram& p, int row, const std::string& text) {
  return p.text(row).find(text) != std::string::npos;
}

}  // namespace crv::test
