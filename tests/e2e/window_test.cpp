// The window on a real X display (Xvfb): real key and mouse events from
// xdotool, screenshots compared cell by cell with the PC screen that the
// same program shows on a terminal after the same keys.
#include "platform/window/window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/window/psffont.h"
#include "platform/window/vgatext.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"
#include "tests/support/xsession.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

// What the window must show: the terminal run's cells, drawn as the VGA
// draws them, with the mouse pointer at (pointerRow, pointerCol).
struct Expected {
  Screen screen{25};
  int pointerRow = 0, pointerCol = 0;
};

Expected fromTerminal(const test::PtyProgram& p, int pointerRow, int pointerCol) {
  Expected e;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const test::VtCell v = p.cell(r, c);
      e.screen.at(r, c) = Cell{v.ch, v.attr};
    }
  e.pointerRow = pointerRow;
  e.pointerCol = pointerCol;
  return e;
}

// Where the 720 x 400 picture must stand in a window of w x h.
struct Framing {
  int w = 720, h = 400;
  int x = 0, y = 0;
};

// The cells of the screenshot that differ from the expected screen, as
// "row,col" (row 2 from column 41 holds the running clock and is skipped).
std::string differences(const std::vector<uint32_t>& shot, int w, int h, const Expected& e,
                        const Framing& at) {
  static PcFont f16, f8;
  static bool loaded = loadPcFonts(f16, f8, nullptr);
  if (!loaded) return "fonts not installed";
  if (w != at.w || h != at.h) return "window is " + std::to_string(w) + "x" + std::to_string(h);
  VgaText text(f16, f8);
  TextFrame f;
  f.pointerRow = e.pointerRow;
  f.pointerCol = e.pointerCol;
  text.draw(e.screen, f);
  std::ostringstream out;
  int count = 0;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if (r == 2 && c > 40) continue;
      bool same = true;
      for (int y = 0; y < 16 && same; ++y)
        for (int x = 0; x < 9 && same; ++x) {
          const int px = (c - 1) * 9 + x, py = (r - 1) * 16 + y;
          same = (text.pixel(px, py) & 0xFFFFFF) ==
                 shot[static_cast<size_t>(py + at.y) * w + px + at.x];
        }
      if (!same && count++ < 12) out << r << "," << c << " ";
    }
  return count ? std::to_string(count) + " cells differ: " + out.str() : "";
}

// Screenshots until the window shows what is expected (drawing follows the
// events by a moment); the last differences when it never does.
std::string showsEventually(test::XSession& x, const std::string& window, const Expected& e,
                            const Framing& at = {}) {
  std::string diff;
  for (int i = 0; i < 50; ++i) {
    int w = 0, h = 0;
    std::vector<uint32_t> shot;
    if (x.capture(window, w, h, shot)) {
      diff = differences(shot, w, h, e, at);
      if (diff.empty()) return "";
    } else {
      diff = "no screenshot";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return diff;
}

std::vector<std::string> windowEnv(const test::DesktopWorld& world) {
  std::vector<std::string> env = world.options().env;
  env.push_back("CORVELLE_ASPECT=0");  // square pixels: the window is the 720 x 400 picture
  env.push_back("CORVELLE_SOUND=off");
  return env;
}

class WindowE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::XSession::available()) GTEST_SKIP() << "Xvfb, xdotool or import is not installed";
    x = std::make_unique<test::XSession>();
  }
  std::unique_ptr<test::XSession> x;
  test::DesktopWorld world;
};

// The desktop in the VGA font and colours; holding and releasing Alt alone
// opens the bar; Alt+F opens File while Alt is held; the pointer is the cell
// under it in inverted colours. Each compared with the terminal's screen.
TEST_F(WindowE2E, DesktopAltAndFileMenuAsOnThePcScreen) {
  test::PtyProgram term("crv10", world.options());
  ASSERT_TRUE(term.waitForText(25, 69, "Version 3.10")) << term.dump();
  const std::string log = (world.base() / "window.log").string();
  x->start(std::string(CRV_BIN_DIR) + "/crv10", {"--window"}, windowEnv(world), log);
  const std::string id = x->waitWindow("Corvelle");
  ASSERT_FALSE(id.empty()) << "no window";
  // The pointer on row 20, column 70 (in the work area).
  x->run({"xdotool", "mousemove", "--window", id, std::to_string(69 * 9 + 4),
          std::to_string(19 * 16 + 8)});
  EXPECT_EQ(showsEventually(*x, id, fromTerminal(term, 20, 70)), "");
  // Row 1 black on light grey, the work area blue, the title line grey.
  EXPECT_EQ(term.cell(1, 3).attr, 0x70);
  EXPECT_EQ(term.cell(10, 10).attr & 0x70, 0x10);
  EXPECT_EQ(term.text(1, 1, 8), "  File  ");

  // Alt pressed and released alone; the terminal's stand-in is F10.
  x->run({"xdotool", "keydown", "--window", id, "alt"});
  x->run({"xdotool", "keyup", "--window", id, "alt"});
  term.sendKey(keys::ext(keys::kF10));
  ASSERT_TRUE(term.waitFor([&] { return term.cell(1, 2).attr == 0x07; })) << term.dump();
  term.drain(200);
  EXPECT_EQ(showsEventually(*x, id, fromTerminal(term, 20, 70)), "");
  x->run({"xdotool", "key", "--window", id, "Escape"});
  term.send("\x1b");
  term.drain(300);
  EXPECT_EQ(showsEventually(*x, id, fromTerminal(term, 20, 70)), "");

  // Alt held, F pressed: the File box opens while Alt is still down.
  x->run({"xdotool", "keydown", "--window", id, "alt"});
  x->run({"xdotool", "key", "--window", id, "f"});
  term.send(
      "\x1b"
      "f");
  ASSERT_TRUE(term.waitForText(3, 4, "Compare Files")) << term.dump();
  term.drain(200);
  EXPECT_EQ(showsEventually(*x, id, fromTerminal(term, 20, 70)), "");
  x->run({"xdotool", "keyup", "--window", id, "alt"});

  // A click on Disk opens its box there too.
  x->run({"xdotool", "key", "--window", id, "Escape"});
  x->run({"xdotool", "mousemove", "--window", id, std::to_string(23 * 9 + 4), "8", "click", "1"});
  x->run({"xdotool", "mousemove", "--window", id, std::to_string(69 * 9 + 4),
          std::to_string(19 * 16 + 8)});
  term.send("\x1b");
  term.drain(200);
  term.send(
      "\x1b"
      "d");
  ASSERT_TRUE(term.waitFor([&] { return term.text(3).find("Backup Drive") != std::string::npos; }))
      << term.dump();
  term.drain(200);
  EXPECT_EQ(showsEventually(*x, id, fromTerminal(term, 20, 70)), "");
}

// The desktop knows the window as the launcher's application: the X class
// is the one corvelle.desktop names, the title is the program's own, the
// icon is the launcher's; and with no window manager, full screen left
// again shows the picture where it was (the whole window, as before).
TEST_F(WindowE2E, TheWindowIsTheLaunchersApplication) {
  std::ifstream desktop(std::string(CRV_SOURCE_DIR) + "/package/corvelle.desktop");
  std::string line, startupClass;
  while (std::getline(desktop, line))
    if (line.starts_with("StartupWMClass=")) startupClass = line.substr(15);
  EXPECT_EQ(startupClass, kAppId);
  const std::string log = (world.base() / "window.log").string();
  for (const auto& [program, title] : {std::pair{"crv10", "Corvelle"}, {"crvai", "Calendar"}}) {
    const pid_t pid =
        x->start(std::string(CRV_BIN_DIR) + "/" + program, {"--window"}, windowEnv(world), log);
    const std::string id = x->waitWindow(title);
    ASSERT_FALSE(id.empty()) << program << ": no window called " << title;
    const std::string props = x->run({"xprop", "-id", id, "WM_CLASS", "_NET_WM_ICON"});
    EXPECT_NE(props.find("WM_CLASS(STRING) = \"corvelle\", \"corvelle\""), std::string::npos)
        << props;
    EXPECT_NE(props.find("Icon (64 x 64)"), std::string::npos) << props.substr(0, 200);
    if (std::string(program) == "crv10") {
      int w = 0, h = 0;
      std::vector<uint32_t> shot;
      x->run({"xdotool", "key", "--window", id, "alt+Return"});
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      x->run({"xdotool", "key", "--window", id, "alt+Return"});
      // The bottom line's middle (a blank grey cell) and the work area where they were.
      bool centred = false;
      for (int i = 0; i < 50 && !centred; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        centred = x->capture(id, w, h, shot) && w == 720 && h == 400 &&
                  shot[static_cast<size_t>(24 * 16 + 8) * w + 39 * 9 + 4] == 0xAAAAAA &&
                  shot[static_cast<size_t>(10 * 16) * w + 10 * 9] == 0x0000AA;
      }
      EXPECT_TRUE(centred) << w << "x" << h;
    }
    ::kill(pid, SIGTERM);
    x->waitExit(pid);
  }
}

// On a Wayland compositor the same: the compositor's kiosk shell gives the
// window its whole 800 x 600 output, with the 720 x 400 picture in the
// middle and black around it; Alt+F opens File while Alt is held.
TEST_F(WindowE2E, OnWaylandTheDesktopAndFileMenuAsOnThePcScreen) {
  if (!test::XSession::waylandAvailable()) GTEST_SKIP() << "weston is not installed";
  test::PtyProgram term("crv10", world.options());
  ASSERT_TRUE(term.waitForText(25, 69, "Version 3.10")) << term.dump();
  const std::string compositor = x->startCompositor();
  ASSERT_FALSE(compositor.empty()) << "the compositor did not start";
  x->startOnWayland(std::string(CRV_BIN_DIR) + "/crv10", {"--window"}, windowEnv(world),
                    (world.base() / "window.log").string());
  const Framing kiosk{800, 600, 40, 100};
  // Once the work area is there, the pointer to row 20, column 70, with a
  // last small move so that the compositor's pointer follows the server's.
  for (int i = 0; i < 100; ++i) {
    int w = 0, h = 0;
    std::vector<uint32_t> shot;
    if (x->capture(compositor, w, h, shot) && w == kiosk.w && h == kiosk.h &&
        shot[static_cast<size_t>(kiosk.y + 10 * 16) * w + kiosk.x + 10 * 9] == 0x0000AA)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  x->run({"xdotool", "mousemove", "--window", compositor, std::to_string(kiosk.x + 69 * 9 + 3),
          std::to_string(kiosk.y + 19 * 16 + 7)});
  x->run({"xdotool", "mousemove_relative", "1", "1"});
  EXPECT_EQ(showsEventually(*x, compositor, fromTerminal(term, 20, 70), kiosk), "");

  // Keys through the server's own input (the compositor reads its window's
  // keyboard, not events sent to the window).
  x->run({"xdotool", "keydown", "alt"});
  x->run({"xdotool", "key", "f"});
  term.send(
      "\x1b"
      "f");
  ASSERT_TRUE(term.waitForText(3, 4, "Compare Files")) << term.dump();
  term.drain(200);
  EXPECT_EQ(showsEventually(*x, compositor, fromTerminal(term, 20, 70), kiosk), "");
  x->run({"xdotool", "keyup", "alt"});
}

// The calendar's Ctrl+Enter hands over to the office manager; a program
// that replaces another opens its window where the other's was, at its size.
TEST_F(WindowE2E, CalendarCtrlEnterHandsOverInAWindowAtTheSamePlace) {
  // The office manager: here the calendar itself, so that it opens a window.
  fs::create_directories(world.host("crv310"));
  fs::create_symlink(fs::path(CRV_BIN_DIR) / "crvai", world.host("crv310/crvom"));
  const std::string log = (world.base() / "window.log").string();
  const pid_t pid =
      x->start(std::string(CRV_BIN_DIR) + "/crvai", {"--window"}, windowEnv(world), log);
  const std::string first = x->waitWindow("Calendar");
  ASSERT_FALSE(first.empty()) << "no window";
  x->run({"xdotool", "windowsize", first, "900", "600"});
  x->run({"xdotool", "windowmove", first, "37", "51"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string placeBefore = x->run({"xdotool", "getwindowgeometry", first});
  ASSERT_NE(placeBefore.find("900x600"), std::string::npos) << placeBefore;
  x->run({"xdotool", "key", "--window", first, "ctrl+Return"});
  // The same process runs the office manager now, in a window of its own.
  auto cmdline = [&] {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  for (int i = 0; i < 200 && cmdline().find("crvom") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_NE(cmdline().find("crvom"), std::string::npos) << cmdline();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string second = x->waitWindow("Calendar");
  ASSERT_FALSE(second.empty());
  const std::string placeAfter = x->run({"xdotool", "getwindowgeometry", second});
  auto tail = [](const std::string& g) { return g.substr(g.find('\n') + 1); };  // past "Window N"
  EXPECT_EQ(tail(placeAfter), tail(placeBefore));
  EXPECT_EQ(x->waitExit(pid, 100), -1) << "the calendar's process ended";
  ::kill(pid, SIGTERM);
  const int status = x->waitExit(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

// The window's Notepad and the desktop's clipboard: a block copied is read
// back by xclip as UTF-8, and text xclip put there is what Paste puts in,
// in code page 437 in the file.
TEST_F(WindowE2E, NotepadCopiesToAndPastesFromTheClipboard) {
  if (x->run({"sh", "-c", "command -v xclip"}).empty()) GTEST_SKIP() << "xclip is not installed";
  world.put("NOTE.TXT",
            "Gr\x81\xE1"
            "e, world\r\n");
  const std::string log = (world.base() / "window.log").string();
  x->start(std::string(CRV_BIN_DIR) + "/crvom", {"--window", "C:\\NOTE.TXT"}, windowEnv(world),
           log);
  const std::string id = x->waitWindow("Office");
  ASSERT_FALSE(id.empty()) << "no window";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < 5; ++i) x->run({"xdotool", "key", "--window", id, "shift+Right"});
  x->run({"xdotool", "key", "--window", id, "ctrl+c"});
  std::string copied;
  for (int i = 0; i < 50 && copied !=
                                "Gr\xC3\xBC\xC3\x9F"
                                "e";
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    copied = x->run({"sh", "-c", "xclip -o -selection clipboard 2>/dev/null"});
  }
  EXPECT_EQ(copied,
            "Gr\xC3\xBC\xC3\x9F"
            "e");

  // xclip keeps the text on offer in the background, its output closed.
  x->run({"sh", "-c",
          "printf 'Hallo W\\303\\251lt' | xclip -i -selection clipboard -loops 10 "
          ">/dev/null 2>&1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  x->run({"xdotool", "key", "--window", id, "End"});
  x->run({"xdotool", "key", "--window", id, "ctrl+v"});
  x->run({"xdotool", "key", "--window", id, "F2"});
  std::string saved;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    saved = world.get("NOTE.TXT");
    if (saved.find("Hallo") != std::string::npos) break;
  }
  EXPECT_EQ(saved,
            "Gr\x81\xE1"
            "e, worldHallo W\x82lt\r\n");
}

}  // namespace
}  // namespace crv
