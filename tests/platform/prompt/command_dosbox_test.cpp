// DOS programs at the prompt: which file the search takes, the refusals, and
// (where Xvfb and Debian's dosbox are installed, as `make test` sees to) a
// real run of a program made here from hand-assembled machine code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/dos/dosnames.h"
#include "platform/prompt/command.h"
#include "platform/prompt/command_impl.h"
#include "tests/support/dosprogram.h"
#include "tests/support/fixture.h"
#include "tests/support/xsession.h"

namespace crv {
namespace {

using test::dosboxInstalled;
using test::makerProgram;
using test::TestDrives;
using test::TestMachine;
namespace fs = std::filesystem;

const std::string kChild = std::string(CRV_BIN_DIR) + "/crvtestchild";

bool rowStartsWith(const TestMachine& t, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (t.text(r).compare(0, text.size(), text) == 0) return true;
  return false;
}

// An environment variable set for one test and put back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DosPrograms, TheContentTellsADosProgram) {
  TestMachine t;
  TestDrives d(t);
  struct Case {
    const char* name;
    std::string content;
    bool dos;
  } cases[] = {
      {"A.COM", "\xB4\x4C\xCD\x21", true},            // plain machine code
      {"B.EXE", std::string("MZ\x90\x00", 4), true},  // an EXE header
      {"C.COM", std::string("MZ\x90\x00", 4), true},  // DOS goes by the header
      {"D.COM",
       "\x7f"
       "ELF\x02\x01\x01",
       false},                                         // a host program
      {"E.COM", "#!/bin/sh\necho\n", false},           // a script
      {"F.EXE", "\xB4\x4C\xCD\x21", false},            // no header: not DOS's EXE
      {"G.TXT", std::string("MZ\x90\x00", 4), false},  // no program's name
  };
  for (const Case& c : cases) {
    d.put('C', c.name, c.content);
    EXPECT_EQ(isDosProgramFile(d.host('C', c.name)), c.dos) << c.name;
  }
  // Our own programs are ELF files; their links in the home directory too.
  fs::create_symlink(kChild, d.host('C', "OWN.COM"));
  EXPECT_FALSE(isDosProgramFile(d.host('C', "OWN.COM")));
}

// X.COM, X.EXE and X.BAT side by side: DOS runs X.COM. Without a display it is
// refused, which shows the .COM was taken (the EXE would print its
// arguments, the batch file its echo) and nothing ran.
TEST(DosPrograms, TheSearchTakesTheComFirstAndKeepsHostProgramsOnTheHost) {
  TestMachine t;
  TestDrives d(t);
  ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", d.base + "/config");
  d.put('C', "GAME/X.COM", makerProgram("x", 3));  // copied there: not executable to the host
  fs::create_symlink(kChild, d.host('C', "GAME/X.EXE"));
  d.put('C', "GAME/X.BAT", "@echo batch ran\r\n");
  // An ELF program named .COM runs on the host as before.
  fs::copy_file(kChild, d.host('C', "GAME/Y.COM"));
  d.put('C', "GAME/Y.BAT", "@echo batch ran\r\n");
  d.put('C', "RUN.BAT",
        "@echo off\r\npath c:\\game\r\nx\r\nif errorlevel 1 echo level one\r\ny args here\r\n");
  runCommand("run");
  EXPECT_TRUE(rowStartsWith(t, "This program needs a graphical display (DOSBox)")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "level one")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "[here]")) << t.dump();  // Y.COM ran as the host program
  EXPECT_FALSE(t.shows("batch ran")) << t.dump();
  EXPECT_FALSE(d.exists('C', "X")) << "the DOS program must not have run";
}

TEST(DosPrograms, RefusedWithoutDosboxAndWhenTheEngineIsNone) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.COM", makerProgram("a", 0));
  // A display is there (no program is started to find out), DOSBox is not.
  ScopedEnv display("DISPLAY", ":99");
  ScopedEnv config("XDG_CONFIG_HOME", d.base + "/config");
  {
    fs::create_directories(d.base + "/emptybin");
    ScopedEnv path("PATH", d.base + "/emptybin");
    EXPECT_EQ(runCommand("a out.txt"), 1);
    EXPECT_TRUE(rowStartsWith(t, "This program needs DOSBox (Debian package dosbox)")) << t.dump();
  }
  d.put('C', "../config/corvelle/corvelle.ini", "[dos programs]\nengine = none\n");
  EXPECT_EQ(runCommand("a out.txt"), 1);
  EXPECT_TRUE(rowStartsWith(t, "Bad command or file name")) << t.dump();
  EXPECT_FALSE(d.exists('C', "OUT.TXT"));
}

// The configuration of a run: floppies as floppies with their labels, every
// drive under its letter, the settings' lines in their sections, and a batch
// file that starts where the interpreter stands.
TEST(DosPrograms, TheMachineSeesTheDrivesAndDirectoriesOfThePrompt) {
  TestMachine t;
  TestDrives d(t, "ACD");
  d.dos->setLabel(0, "DISK1");
  d.put('D', "WORK/KEEP.TXT");
  runCommand("d:");
  runCommand("cd work");
  runCommand("c:");
  cmd::Environment env;
  env.set("PATH", "C:\\BIN;D:\\WORK");
  env.set("PERCENT", "100%");
  cmd::DosMachineSettings s = cmd::DosMachineSettings::fromSection(
      {{"cycles", "8000"}, {"fullscreen", "yes"}, {"mixer.nosound", "true"}});
  cmd::DosMachinePlan p = cmd::planDosMachine(s, "/tmp/run", "C:\\BIN\\X.COM", " a b", env);
  EXPECT_EQ(p.privateLetter, 'Y');
  for (const char* line :
       {"MOUNT A \"/tmp/run/drives/A\" -t floppy -label DISK1 >NUL\n",
        "MOUNT C \"/tmp/run/drives/C\" >NUL\n", "MOUNT D \"/tmp/run/drives/D\" >NUL\n",
        "MOUNT Y \"/tmp/run/drive\" >NUL\n", "[cpu]\ncycles=8000\n", "fullscreen=true\n",
        "[mixer]\nnosound=true\n"})
    EXPECT_NE(p.conf.find(line), std::string::npos) << line << "\n" << p.conf;
  for (const char* line : {"D:\r\nCD \\WORK\r\n", "SET PATH=C:\\BIN;D:\\WORK\r\n",
                           "SET PERCENT=100%%\r\n", "C:\r\nCLS\r\nC:\\BIN\\X.COM a b\r\n",
                           "IF ERRORLEVEL 255 GOTO E255\r\n", ":E7\r\nECHO 7>Y:\\RESULT.TXT\r\n"})
    EXPECT_NE(p.batch.find(line), std::string::npos) << line << "\n" << p.batch;
  ASSERT_EQ(p.links.size(), 3u);
  EXPECT_EQ(p.links[0].first, d.root('A'));
}

TEST(DosPrograms, DosboxKnowsPathsOfHostNamesThatAreTheirOwn8Dot3Names) {
  struct Case {
    const char* host;
    const char* dos;
    bool known;
  } cases[] = {
      {"/r/GAMES/X.COM", "C:\\GAMES\\X.COM", true},
      {"/r/games/x.com", "C:\\GAMES\\X.COM", true},  // DOSBox ignores the case
      {"/r/X.COM", "C:\\X.COM", true},
      {"/r/my games/X.COM", "C:\\MYGA~K3F\\X.COM", false},
      {"/r/GAMES/long name.com", "C:\\GAMES\\LONG~ABC.COM", false},
      {"/other/X.COM", "C:\\X.COM", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cmd::dosboxKnowsPath(c.host, c.dos, "/r"), c.known) << c.host;
}

// The real thing: the program runs in DOSBox on an Xvfb display, creates its
// file in the current directory behind drive D:, and the batch file after it
// sees its return code. Nothing is left behind, in the temporary directory or
// in HOME.
TEST(DosProgramsInDosbox, TheProgramWritesTheDriveAndItsCodeComesBack) {
  if (!dosboxInstalled()) GTEST_SKIP() << "dosbox is not installed (Debian package dosbox)";
  if (!test::XSession::available()) GTEST_SKIP() << "Xvfb, xdotool or import is not installed";
  test::XSession x;
  TestMachine t;
  TestDrives d(t);
  fs::create_directories(d.base + "/tmp");
  fs::create_directories(d.base + "/home");
  ScopedEnv display("DISPLAY", x.display()), wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnv tmp("TMPDIR", d.base + "/tmp"), home("HOME", d.base + "/home");
  ScopedEnv config("XDG_CONFIG_HOME", d.base + "/config");
  d.put('C', "../config/corvelle/corvelle.ini",
        "[dos programs]\ncycles = 10000\nmixer.nosound = true\n");
  d.put('C', "BIN/MAKE.COM", makerProgram("MADE IN DOS\r\n", 7));
  // A long host name: DOSBox would call it MAKEAN~1.COM, the desktop shows
  // our alias, and that is the name that runs it.
  d.put('C', "Tools/make another.com", makerProgram("LONG NAME\r\n", 0));
  const std::string alias = naturalAlias("make another.com");
  d.put('D', "WORK/KEEP.TXT");
  d.put('C', "GO.BAT",
        "@echo off\r\npath c:\\bin\r\nd:\r\ncd \\work\r\nc:\\tools\\" + alias +
            " other.txt\r\nmake result.txt\r\n"
            "if errorlevel 8 echo eight or more\r\nif errorlevel 7 echo seven\r\n");
  runCommand("go");
  EXPECT_EQ(d.get('D', "WORK/OTHER.TXT"), "LONG NAME\r\n") << t.dump();
  EXPECT_EQ(d.get('D', "WORK/RESULT.TXT"), "MADE IN DOS\r\n") << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "seven")) << t.dump();
  EXPECT_FALSE(t.shows("eight")) << t.dump();
  for (auto& e : fs::recursive_directory_iterator(d.base + "/tmp")) ADD_FAILURE() << e.path();
  EXPECT_TRUE(fs::is_empty(d.base + "/home"));
}

}  // namespace
}  // namespace crv
