// The terminal backend on a real pseudo-terminal, through a small program
// that shows what input it gets (tests/support/termprobe).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv::test {
namespace {

constexpr const char* kProbe = "crvtermprobe";

bool rawMode(const termios& t) {
  return !(t.c_lflag & (ECHO | ICANON | ISIG));
}
bool cookedMode(const termios& t) {
  return (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG);
}

bool titleShown(const PtyProgram& p) {
  return p.text(1, 1, 9) == "termprobe" && p.cell(25, 80).attr == 0x1E;
}

// Started and showing its title on the alternate screen, in raw mode.
void expectStarted(PtyProgram& p) {
  // A frame can reach the terminal in more than one read: wait for its end.
  ASSERT_TRUE(p.waitFor([&] { return titleShown(p); })) << p.dump();
  EXPECT_EQ(p.cell(1, 1).attr, 0x1E);
  EXPECT_EQ(p.cell(20, 40).attr, 0x1E);
  EXPECT_TRUE(p.altScreen());
  EXPECT_FALSE(p.cursorVisible());
  EXPECT_TRUE(rawMode(p.ptyTermios()));
}

// The terminal as the program found it: main screen, cursor, cooked mode.
void expectRestored(PtyProgram& p) {
  EXPECT_FALSE(p.altScreen());
  EXPECT_TRUE(p.cursorVisible());
  EXPECT_TRUE(cookedMode(p.ptyTermios()));
}

TEST(TerminalE2e, KeysAndMouseArriveAsPcInput) {
  PtyProgram p(kProbe);
  expectStarted(p);
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"a", "k97"},
      {"\r", "k13"},
      {"\n", "k10"},
      {"\x1b[13;5u", "k10"},
      {"\x03", "k3"},  // no signal: Ctrl+C is a key
      {"\x1a", "k26"},
      {"\x1b[1;5D", "x115"},
      {"\x1bOA", "x72"},
      {"\x1b[24~", "x134"},
      {"\xc3\xa9", "k130"},
      {"\x1b"
       "f",
       "alt+f"},
      {"\x1b", "k27"},  // a lone ESC, after the delay
  };
  int count = 0;
  for (const Case& c : cases) {
    p.send(c.bytes);
    ++count;
    EXPECT_TRUE(p.waitFor([&] {
      return p.text(3, 1, c.shown.size() + 1) == c.shown + " " &&
             p.text(5, 1).starts_with("keys " + std::to_string(count) + " ");
    })) << testing::PrintToString(c.bytes)
        << "\n"
        << p.dump();
  }
  p.send("\x1b[21~");  // F10: the Alt bit alone
  EXPECT_TRUE(p.waitForText(3, 1, "tap ")) << p.dump();

  p.send("\x1b[<0;10;7M");
  EXPECT_TRUE(p.waitForText(4, 1, "m 7,10,1 ")) << p.dump();
  p.send("\x1b[<32;12;8M\x1b[<0;12;8m");
  EXPECT_TRUE(p.waitForText(4, 1, "m 8,12,0 ")) << p.dump();

  p.send("\x1b[200~x\r\ny\x1b[201~");
  EXPECT_TRUE(p.waitForText(3, 1, "k121 ")) << p.dump();
  EXPECT_TRUE(p.waitForText(5, 1, "keys " + std::to_string(count + 3) + " ")) << p.dump();
}

// A paste whose end marker never comes ends once the terminal has sent
// nothing for kPasteIdleMs: the arrow typed after it is an arrow again, on
// the terminal backend's own deadline.
TEST(TerminalE2e, APasteLeftOpenEndsAfterItsPause) {
  PtyProgram p(kProbe);
  expectStarted(p);
  p.send("\x1b[200~z");
  ASSERT_TRUE(p.waitForText(3, 1, "k122 ")) << p.dump();
  p.send("\x1b[A");  // within the pause: still pasted text, "[A"
  ASSERT_TRUE(p.waitForText(3, 1, "k65 ")) << p.dump();
  p.drain(700);
  p.send("\x1b[A");
  EXPECT_TRUE(p.waitForText(3, 1, "x72 ")) << p.dump();
  EXPECT_TRUE(p.waitForText(5, 1, "keys 4 ")) << p.dump();
}

TEST(TerminalE2e, SpeakerRingsTheBellOncePerFrame) {
  PtyProgram p(kProbe);
  expectStarted(p);
  p.send("b");
  EXPECT_TRUE(p.waitFor([&] { return p.screen().bells() == 1; })) << p.dump();
  p.send("a");
  EXPECT_TRUE(p.waitForText(3, 1, "k97 "));
  EXPECT_EQ(p.screen().bells(), 1);

  PtyProgram quiet(kProbe, {.args = {}, .env = {"CORVELLE_SOUND=off"}});
  expectStarted(quiet);
  quiet.send("ba");
  EXPECT_TRUE(quiet.waitForText(3, 1, "k97 "));
  EXPECT_EQ(quiet.screen().bells(), 0);
}

TEST(TerminalE2e, CursorFollowsTheConsole) {
  PtyProgram p(kProbe);
  expectStarted(p);
  p.send("v");
  EXPECT_TRUE(p.waitFor([&] { return p.cursorVisible(); })) << p.dump();
  EXPECT_EQ(p.screen().cursorRow(), 10);
  EXPECT_EQ(p.screen().cursorCol(), 20);
  p.send("h");
  EXPECT_TRUE(p.waitFor([&] { return !p.cursorVisible(); })) << p.dump();
}

// Every way the program can end gives the terminal back.
TEST(TerminalE2e, EveryEndRestoresTheTerminal) {
  struct Case {
    const char* name;
    std::string keys;  // or a signal
    int sig;
    int exitCode;  // when it exits
    int killedBy;  // when a signal ends it
  } cases[] = {
      {"quit", "q", 0, 0, 0},
      {"error report", "e", 0, 1, 0},
      {"SIGTERM", "", SIGTERM, 0, SIGTERM},
      {"SIGHUP", "", SIGHUP, 0, SIGHUP},
      {"SIGINT", "", SIGINT, 0, SIGINT},
      {"SIGQUIT", "", SIGQUIT, 0, SIGQUIT},
      {"crash", "c", 0, 0, SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyProgram p(kProbe);
    expectStarted(p);
    if (c.sig) {
      p.kill(c.sig);
    } else {
      p.send(c.keys);
    }
    std::optional<int> st = p.exitStatus();
    ASSERT_TRUE(st.has_value());
    if (c.killedBy) {
      EXPECT_TRUE(WIFSIGNALED(*st) && WTERMSIG(*st) == c.killedBy) << *st;
    } else {
      EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == c.exitCode) << *st;
    }
    expectRestored(p);
  }
}

TEST(TerminalE2e, ErrorReportIsPrintedOnTheMainScreen) {
  PtyProgram p(kProbe);
  expectStarted(p);
  p.send("e");
  ASSERT_TRUE(p.exitStatus().has_value());
  bool found = false;
  for (int r = 1; r <= 25 && !found; ++r) {
    found = p.text(r).starts_with("termprobe: probe error report");
  }
  EXPECT_TRUE(found) << p.dump();
}

TEST(TerminalE2e, ResizeRedrawsAndSaysWhenTooSmall) {
  PtyProgram p(kProbe);
  expectStarted(p);
  p.resize(20, 70);
  const std::string msg = "Corvelle needs a terminal of at least 80 x 25; this one is 70x20.";
  EXPECT_TRUE(p.waitForText(1, 1, msg)) << p.dump();
  p.resize(30, 100);
  EXPECT_TRUE(p.waitFor([&] { return titleShown(p); })) << p.dump();
  EXPECT_EQ(p.text(26, 1, 3), "   ");  // below the PC screen the terminal is blank
  // Input still works after the resizes.
  p.send("a");
  EXPECT_TRUE(p.waitForText(3, 1, "k97 ")) << p.dump();
}

TEST(TerminalE2e, StopAndContinue) {
  PtyProgram p(kProbe);
  expectStarted(p);
  // SIGSTOP cannot be caught. While the program is stopped another one uses
  // the terminal (main screen, cooked mode); on SIGCONT the program takes it
  // again and draws its screen whole.
  p.kill(SIGSTOP);
  p.terminal().feed("\x1b[?1049l\x1b[2J");
  termios t = p.ptyTermios();
  t.c_lflag |= ECHO | ICANON | ISIG;
  p.setPtyTermios(t);
  p.kill(SIGCONT);
  EXPECT_TRUE(p.waitFor([&] { return titleShown(p) && p.altScreen(); })) << p.dump();
  EXPECT_TRUE(rawMode(p.ptyTermios()));
  p.send("a");
  EXPECT_TRUE(p.waitForText(3, 1, "k97 ")) << p.dump();

  // SIGTSTP gives the terminal back before stopping; SIGCONT takes it again.
  p.kill(SIGTSTP);
  EXPECT_TRUE(p.waitFor([&] { return p.stopped() && !p.altScreen() && p.cursorVisible(); }))
      << p.dump();
  EXPECT_TRUE(cookedMode(p.ptyTermios()));
  p.kill(SIGCONT);
  EXPECT_TRUE(p.waitFor([&] { return titleShown(p) && p.altScreen() && !p.stopped(); }))
      << p.dump();
  EXPECT_TRUE(rawMode(p.ptyTermios()));
  p.send("z");
  EXPECT_TRUE(p.waitForText(3, 1, "k122 ")) << p.dump();
}

// Without a terminal the program says so and ends; it does not draw into a
// pipe.
TEST(TerminalE2e, NoTerminalIsReported) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::string probe = std::string(CRV_BIN_DIR) + "/" + kProbe;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();  // no controlling terminal
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(out[0]);
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
  EXPECT_EQ(text, "termprobe: Corvelle must be run in a terminal\n");
}

// Keys typed while the terminal is too small are not acted on unseen: they
// wait until the screen fits again.
TEST(TerminalE2e, InputWaitsWhileTheTerminalIsTooSmall) {
  PtyProgram p(kProbe);
  expectStarted(p);
  p.resize(20, 70);
  ASSERT_TRUE(p.waitForText(1, 1, "Corvelle needs a terminal")) << p.dump();
  p.send("aq");
  EXPECT_FALSE(p.exitStatus(500)) << "q ended the program while it could not be seen";
  p.resize(25, 80);
  auto status = p.exitStatus();
  ASSERT_TRUE(status) << p.dump();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// A terminal too small for the screen can still be left: Ctrl+C ends the
// program as the terminal's interrupt key would, and so do the signals, with
// the terminal given back either way. The message is broken between words.
TEST(TerminalE2e, TooSmallCanBeLeft) {
  for (bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Ctrl+C" : "SIGTERM");
    test::DesktopWorld world;
    PtyProgram p("crv10", world.options({"50"}));
    ASSERT_TRUE(p.waitForText(1, 1, "Corvelle needs a terminal")) << p.dump();
    p.resize(25, 60);
    ASSERT_TRUE(p.waitFor([&] { return p.text(2, 1, 6) == "60x25."; })) << p.dump();
    EXPECT_EQ(p.text(1), "Corvelle needs a terminal of at least 80 x 50; this one is  ");
    if (byKey)
      p.send("\x03");
    else
      p.kill(SIGTERM);
    auto status = p.exitStatus();
    ASSERT_TRUE(status) << p.dump();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == (byKey ? SIGINT : SIGTERM));
    p.drain(50);
    EXPECT_FALSE(p.altScreen());
    EXPECT_TRUE(p.cursorVisible());
    EXPECT_TRUE(cookedMode(p.ptyTermios()));
  }
}

// A first run on a terminal too small for the screen, left with Ctrl+C,
// makes none of the first run's directories and files.
TEST(TerminalE2e, TooSmallOnAFirstRunMakesNothing) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "crv-small-home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directory(home);
  PtyProgram::Options o;
  o.rows = 20;
  o.cols = 70;
  o.env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME="};
  PtyProgram p("crv10", o);
  ASSERT_TRUE(p.waitForText(1, 1, "Corvelle needs a terminal")) << p.dump();
  p.send("\x03");
  ASSERT_TRUE(p.exitStatus());
  EXPECT_TRUE(std::filesystem::is_empty(home));
  std::filesystem::remove_all(home);
}

// NO_COLOR: no colour is sent at all; the menu bar and the title line
// stand out in reverse video.
TEST(TerminalE2e, NoColorDrawsInTheTerminalsColours) {
  test::DesktopWorld world;
  PtyProgram::Options o = world.options();
  o.env.push_back("NO_COLOR=1");
  PtyProgram p("crv10", o);
  ASSERT_TRUE(p.waitFor([&] { return p.text(25, 1, 8) == "Corvelle"; })) << p.dump();
  p.drain(100);
  // Every attribute sequence (CSI ... m, not the private ones) is a reset,
  // with reverse video or blinking at most.
  const std::string& out = p.output();
  int reversed = 0;
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    const size_t end = out.find_first_of(
        "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
    if (end == std::string::npos || out[end] != 'm' || out[at + 2] == '>') continue;
    const std::string params = out.substr(at + 2, end - at - 2);
    EXPECT_TRUE(params == "0" || params == "0;7" || params == "0;5" || params == "0;5;7" ||
                params.empty())
        << params;
    reversed += params == "0;7";
  }
  EXPECT_GT(reversed, 0);
  EXPECT_EQ(p.cell(1, 3).attr, 0x70);    // the menu bar, reversed
  EXPECT_EQ(p.cell(12, 40).attr, 0x07);  // the work area, in the terminal's colours
  p.send("\x1bx");
}

// Stock xterm sends Alt+letter as one 8-bit byte unless "meta sends escape"
// is on: the mode is switched on (the user's setting saved first) and the
// saved setting put back at the end.
TEST(TerminalE2e, MetaSendsEscapeIsSetAndRestored) {
  PtyProgram p(kProbe);
  expectStarted(p);
  const std::string on = "\x1b[?1036s\x1b[?1036h", back = "\x1b[?1036r";
  const size_t at = p.output().find(on);
  EXPECT_NE(at, std::string::npos);
  p.send("q");
  ASSERT_TRUE(p.exitStatus());
  p.drain(50);
  EXPECT_GT(p.output().rfind(back), at);
}

// A terminal that cannot show the screen is told so plainly, and gets no
// alternate-screen, mouse or keyboard-protocol sequences.
TEST(TerminalE2e, DumbTerminalIsToldPlainly) {
  for (const char* term : {"TERM=dumb", "TERM="}) {
    PtyProgram::Options o;
    o.env = {term};
    PtyProgram p(kProbe, o);
    auto status = p.exitStatus();
    ASSERT_TRUE(status) << term;
    p.drain(50);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << term;
    EXPECT_EQ(p.output().find("\x1b["), std::string::npos) << testing::PrintToString(p.output());
    EXPECT_NE(p.output().find("needs a terminal that can show its screen"), std::string::npos)
        << p.output();
  }
}

// On a terminal without an alternate screen (GNU screen's default) the
// programs leave the cursor at the start of a fresh line, where the shell's
// next output begins, not at the bottom right of what they drew.
TEST(TerminalE2e, WithoutAnAlternateScreenTheCursorEndsOnAFreshLine) {
  PtyProgram::Options o;
  o.altScreen = false;
  PtyProgram p(kProbe, o);
  ASSERT_TRUE(p.waitFor([&] { return titleShown(p); })) << p.dump();
  p.send("v");  // the cursor shown in the middle of the screen
  ASSERT_TRUE(p.waitForText(3, 1, "k118 ")) << p.dump();
  p.send("q");
  ASSERT_TRUE(p.exitStatus());
  p.drain(50);
  EXPECT_EQ(p.screen().cursorCol(), 1) << p.dump();
  EXPECT_EQ(p.text(p.screen().cursorRow()), std::string(80, ' ')) << p.dump();
  EXPECT_TRUE(p.cursorVisible());
}

}  // namespace
}  // namespace crv::test
