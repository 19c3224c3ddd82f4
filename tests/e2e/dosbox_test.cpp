// A real DOS program in the real shell: typed at the DOS prompt of crv10 and
// picked with Tools > Run Program, run by Debian's DOSBox on an Xvfb display.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/dosprogram.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"
#include "tests/support/xsession.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::PtyProgram;

// DOSBox takes a second or so to start under Xvfb; a loaded machine more.
constexpr int kDosboxMs = 60000;

class DosboxE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::dosboxInstalled()) GTEST_SKIP() << "dosbox is not installed (Debian package dosbox)";
    if (!test::XSession::available()) GTEST_SKIP() << "Xvfb, xdotool or import is not installed";
    x_.emplace();
    fs::create_directories(world_.base() / "home");
    fs::create_directories(world_.base() / "tmp");
    world_.put("GAMES/MAKE.COM", test::makerProgram("MADE IN DOS\r\n", 7));
  }
  PtyProgram::Options options() const {
    PtyProgram::Options o = world_.options();
    o.env.push_back("DISPLAY=" + x_->display());
    o.env.push_back("WAYLAND_DISPLAY=");
    o.env.push_back("HOME=" + (world_.base() / "home").string());
    o.env.push_back("TMPDIR=" + (world_.base() / "tmp").string());
    return o;
  }
  // Neither DOSBox's files nor ours stay behind.
  void expectNothingLeft() {
    EXPECT_TRUE(fs::is_empty(world_.base() / "home"));
    EXPECT_TRUE(fs::is_empty(world_.base() / "tmp"));
  }
  test::DesktopWorld world_;
  std::optional<test::XSession> x_;
};

TEST_F(DosboxE2E, AtTheDosPromptTheProgramWritesTheDriveAndABatchFileSeesItsCode) {
  world_.put("LEVEL.BAT", "@if errorlevel 8 echo eight\r\n@if errorlevel 7 echo seven\r\n");
  PtyProgram p("crv10", options());
  ASSERT_NO_FATAL_FAILURE(test::openDosPrompt(p));
  p.send("cd games\r");
  p.send("make made.txt\r");
  ASSERT_TRUE(p.waitFor([&] { return fs::exists(world_.host("GAMES/MADE.TXT")); }, kDosboxMs))
      << p.dump();
  p.send("\\level\r");
  ASSERT_TRUE(p.waitFor([&] { return test::screenHas(p, "seven"); }, kDosboxMs)) << p.dump();
  EXPECT_FALSE(test::screenHas(p, "eight")) << p.dump();
  EXPECT_EQ(world_.get("GAMES/MADE.TXT"), "MADE IN DOS\r\n");
  p.send("exit\r");
  ASSERT_NO_FATAL_FAILURE(test::waitForDesktop(p));
  expectNothingLeft();
}

// The DOSBox processes of this test's run: their command line names its
// private directory under the test's TMPDIR.
int dosboxesOf(const fs::path& tmp) {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line.starts_with("dosbox") && line.find(tmp.string()) != std::string::npos) ++n;
  }
  return n;
}

// A program that never ends: Ctrl+C at the prompt ends DOSBox with it, and
// so does the end of the shell itself.
TEST_F(DosboxE2E, CtrlCAndTheShellsEndTakeDosboxWithThem) {
  world_.put("GAMES/LOOP.COM", test::endlessProgram());
  const fs::path tmp = world_.base() / "tmp";
  PtyProgram p("crv10", options());
  ASSERT_NO_FATAL_FAILURE(test::openDosPrompt(p));
  p.send("games\\loop\r");
  ASSERT_TRUE(p.waitFor([&] { return dosboxesOf(tmp) == 1; }, kDosboxMs)) << p.dump();
  // Its window is up: DOSBox runs the program, not still starting.
  ASSERT_TRUE(p.waitFor(
      [&] {
        return !x_->run({"xdotool", "search", "--onlyvisible", "--name", "LOOP"}).empty();
      },
      kDosboxMs));
  p.send("\x03");
  ASSERT_TRUE(p.waitFor([&] { return dosboxesOf(tmp) == 0 && fs::is_empty(tmp); }, kDosboxMs))
      << p.dump();
  p.send("echo back\r");
  ASSERT_TRUE(p.waitFor([&] { return test::screenHas(p, "back"); })) << p.dump();

  p.send("games\\loop\r");
  ASSERT_TRUE(p.waitFor([&] { return dosboxesOf(tmp) == 1; }, kDosboxMs)) << p.dump();
  p.kill(SIGKILL);
  ASSERT_TRUE(p.exitStatus(10000).has_value());
  ASSERT_TRUE(p.waitFor([&] { return dosboxesOf(tmp) == 0; }, kDosboxMs));
}

TEST_F(DosboxE2E, RunProgramRunsItAndTheDesktopComesBack) {
  // Ending with 0, so that nothing stands between its end and the desktop.
  world_.put("GAMES/MAKE.COM", test::makerProgram("MADE IN DOS\r\n", 0));
  PtyProgram p("crv10", options());
  ASSERT_NO_FATAL_FAILURE(test::waitForDesktop(p));
  test::chooseFromMenu(p, 't', 'r');
  ASSERT_TRUE(p.waitForText(5, 28, "Enter a drive\\directory :")) << p.dump();
  p.send("C:\\GAMES\r");
  ASSERT_TRUE(p.waitForText(6, 36, " 1 entry")) << p.dump();
  p.send(" \r");
  ASSERT_TRUE(p.waitFor([&] {
    return p.text(4).find("You have chosen to run C:\\GAMES\\MAKE.COM") != std::string::npos;
  })) << p.dump();
  p.send("picked.txt\r");
  ASSERT_TRUE(p.waitFor([&] { return fs::exists(world_.host("PICKED.TXT")); }, kDosboxMs))
      << p.dump();
  // Back on the desktop, its work area cleared as after any program.
  ASSERT_TRUE(p.waitFor(
      [&] {
        for (int r = 3; r <= 24; ++r)
          if (p.text(r) != std::string(80, ' ')) return false;
        return p.text(1) == test::kDesktopBar;
      },
      kDosboxMs))
      << p.dump();
  EXPECT_EQ(world_.get("PICKED.TXT"), "MADE IN DOS\r\n");
  expectNothingLeft();
}

}  // namespace
}  // namespace crv
