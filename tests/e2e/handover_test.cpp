// Our programs run in the desktop's PC screen start on the screen they are
// drawn over, and what they change is news to the desktop at once.
#include "platform/host/handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/host/terminal.h"
#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::chooseFromMenu;
using test::PtyProgram;
using test::screenHas;
using test::VtCell;
using test::waitForDesktop;
using test::waitUntilShown;

// Set Volume's box with its shadow (left and below).
bool inBox(int row, int col) {
  return row >= 7 && row <= 17 && col >= 11 && col <= 68;
}

std::vector<VtCell> cellsOf(const PtyProgram& p) {
  std::vector<VtCell> cells;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) cells.push_back(p.cell(r, c));
  return cells;
}

// Every cell that is not in the box (nor the ticking clock on row 2) is as
// it was. While a command runs its title stays lit on the bar, so there the
// bar's text is compared alone.
void expectAroundTheBox(const PtyProgram& p, const std::vector<VtCell>& before, bool boxToo) {
  if (!boxToo) {
    EXPECT_EQ(p.text(1), test::kDesktopBar);
  }
  for (int r = boxToo ? 1 : 2; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if ((!boxToo && inBox(r, c)) || (r == 2 && c >= 60)) continue;
      ASSERT_EQ(p.cell(r, c), before[static_cast<size_t>((r - 1) * 80 + c - 1)])
          << "row " << r << " col " << c << "\n"
          << p.dump();
    }
}

// Set Volume draws only its box: the desktop's bar, date line, work area and
// title line stay around it, and when it ends the desktop is as before
// although the shell redraws only its bar.
TEST(HandoverE2E, SetVolumeStandsOnTheDesktop) {
  test::DesktopWorld world;
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  const std::vector<VtCell> desktop = cellsOf(p);
  chooseFromMenu(p, 'd', 's');
  waitUntilShown(p, "Volume Serial Number is");
  expectAroundTheBox(p, desktop, /*boxToo=*/false);
  p.send("\r");  // no label, as before
  waitUntilShown(p, "The volume label stays as it was.");
  p.send(" ");
  waitForDesktop(p);
  expectAroundTheBox(p, desktop, /*boxToo=*/true);
}

// Started with a hand-over, a program starts on that screen; with a damaged
// one, one that is not ours, or none, it starts from an empty screen.
TEST(HandoverE2E, ADamagedOrMissingHandoverStartsFromAnEmptyScreen) {
  test::DesktopWorld world;
  Screen shown(25);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      shown.at(r, c) = Cell{static_cast<uint8_t>('A' + (r + c) % 26), 0x4E};
  ScreenHandover handed;
  handed.cells.assign(static_cast<size_t>(shown.cellCount()), Cell{});
  for (int i = 0; i < shown.cellCount(); ++i) handed.cells[static_cast<size_t>(i)] = shown.cell(i);
  std::string damaged = encodeHandover(handed);
  damaged[100] = '?';

  enum class Given { kHandover, kDamaged, kForeign, kNone };
  for (Given given : {Given::kHandover, Given::kDamaged, Given::kForeign, Given::kNone}) {
    SCOPED_TRACE(static_cast<int>(given));
    int fd = -1;
    if (given == Given::kHandover) fd = handoverFile(handed);
    if (given == Given::kDamaged) {
      fd = ::memfd_create("corvelle-screen", 0);
      ASSERT_EQ(::write(fd, damaged.data(), damaged.size()), static_cast<ssize_t>(damaged.size()));
    }
    if (given == Given::kForeign) fd = ::open("/dev/null", O_RDONLY);
    if (fd >= 0) ::fcntl(fd, F_SETFD, 0);  // for the program to inherit
    PtyProgram::Options o = world.options();
    o.env.push_back(std::string("CORVELLE_PC_SCREEN=1"));
    if (fd >= 0) o.env.push_back(std::string(kHandoverVariable) + "=" + std::to_string(fd));
    PtyProgram p("crvrv", o);
    if (fd >= 0) ::close(fd);
    // The terminal shows the screen before the program draws, as the
    // desktop's PC screen does.
    FrameEncoder encoder;
    p.terminal().feed("\x1b[?7l" + encoder.encode(shown, 1, 1, false));
    waitUntilShown(p, "Volume Serial Number is");
    const VtCell outside = p.cell(20, 5);
    if (given == Given::kHandover) {
      EXPECT_EQ(outside, (VtCell{shown.at(20, 5).ch, 0x4E})) << p.dump();
      EXPECT_EQ(p.output().find("\x1b[2J"), std::string::npos);
    } else {
      EXPECT_EQ(outside.ch, ' ') << p.dump();
      EXPECT_NE(p.output().find("\x1b[2J"), std::string::npos);
    }
    p.send("\r");
    waitUntilShown(p, "The volume label stays as it was.");
    p.send(" ");
    EXPECT_TRUE(p.exitStatus());
  }
}

// A label that Set Volume stored is what VOL shows at the DOS prompt at
// once, without starting the desktop again.
TEST(HandoverE2E, TheNewLabelIsSeenAtOnce) {
  test::DesktopWorld world;
  fs::create_directories(world.base() / "config/corvelle");
  std::ofstream(world.base() / "config/corvelle/corvelle.ini")
      << "[drive C]\npath = " << (world.base() / "c").string()
      << "\n\n[state]\ndir = " << (world.base() / "state").string() << "\n";
  PtyProgram::Options o = world.options();
  std::erase_if(o.env, [](const std::string& e) { return e.starts_with("CORVELLE_"); });
  o.env.push_back("XDG_CONFIG_HOME=" + (world.base() / "config").string());
  o.env.push_back("HOME=" + world.base().string());
  PtyProgram p("crv10", o);
  waitForDesktop(p);
  chooseFromMenu(p, 'd', 's');
  waitUntilShown(p, "Volume in drive C has no label");
  p.send("work\r");
  waitUntilShown(p, "The volume label is now WORK.");
  p.send(" ");
  test::openDosPrompt(p);
  p.send("vol\r");
  waitUntilShown(p, "Volume in drive C is WORK");
}

}  // namespace
}  // namespace crv
