// The options every program takes from a host shell, checked on the built
// programs of the product table: exit status, and what goes to standard
// output and what to standard error.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "crv_version.h"
#include "platform/host/products.h"
#include "tests/support/pty_harness.h"
#include "tests/support/run.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

std::string manualPage(const OwnProgram& p) {
  switch (p.kind) {
    case ProgramKind::Main:
      return p.file;
    case ProgramKind::Companion:
      return "corvelle-companions";
    case ProgramKind::DosUtility:
      return "corvelle-dos";
  }
  return "";
}

// An empty home with no settings anywhere: the options must be answered
// before a program reads settings or makes its default drives.
class ProgramOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "crv-options-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    home = tmpl;
  }
  void TearDown() override { fs::remove_all(home); }

  test::RunResult run(const OwnProgram& p, std::vector<std::string> args,
                      const std::string& outFile = "", std::vector<std::string> env = {}) {
    args.insert(args.begin(), std::string(CRV_BIN_DIR) + "/" + p.file);
    test::RunOptions o;
    o.env = std::move(env);
    o.env.push_back("HOME=" + home.string());
    o.unset = {"XDG_CONFIG_HOME", "XDG_DATA_HOME",  "XDG_STATE_HOME",
               "CORVELLE_DRIVES", "CORVELLE_STATE", "CORVELLE_PC_SCREEN"};
    o.outFile = outFile;
    return test::runCaptured(args, o);
  }

  fs::path home;
};

TEST_F(ProgramOptions, EveryProgramOfTheTableIsBuiltAndDescribed) {
  ASSERT_FALSE(ownPrograms().empty());
  for (const OwnProgram& p : ownPrograms()) {
    EXPECT_EQ(::access((std::string(CRV_BIN_DIR) + "/" + p.file).c_str(), X_OK), 0)
        << p.file << " is in the table but not built (crv_program in CMakeLists.txt)";
    EXPECT_NE(std::string(p.about), "") << p.file;
    EXPECT_EQ(findOwnProgram(p.file), &p);
  }
}

TEST_F(ProgramOptions, HelpVersionAndUnknownOptions) {
  // The program's line, then the copyright and the licence as GNU's
  // programs print them.
  const std::string version =
      "(Corvelle 3.10) build " CRV_BUILD_VERSION
      "\n"
      "Copyright 2026 the Corvelle developers.\n"
      "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    enum { Help, Version, Refused } prints;
    std::string option;  // the refused one
  };
  const Case cases[] = {
      {{"--help"}, 0, Case::Help, ""},
      {{"--version"}, 0, Case::Version, ""},
      // Options are found after the program's own arguments too, and the
      // first one decides.
      {{"12-25-92", "--version", "--help"}, 0, Case::Version, ""},
      {{"BW", "--help"}, 0, Case::Help, ""},
      {{"--bogus"}, 2, Case::Refused, "--bogus"},
      {{"--help=all"}, 2, Case::Refused, "--help=all"},
      {{"--Version"}, 2, Case::Refused, "--Version"},
      {{"50", "--x", "--help"}, 2, Case::Refused, "--x"},
  };
  for (const OwnProgram& p : ownPrograms()) {
    const std::string name = p.file;
    for (const Case& c : cases) {
      SCOPED_TRACE(name + " " + ::testing::PrintToString(c.args));
      test::RunResult r = run(p, c.args);
      EXPECT_EQ(r.status, c.status);
      switch (c.prints) {
        case Case::Help:
          EXPECT_TRUE(r.out.starts_with("Usage: " + name + (*p.usage ? " " : "") + p.usage + "\n"))
              << r.out;
          EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
          EXPECT_TRUE(r.out.ends_with("Manual page: " + manualPage(p) + "(1)\n")) << r.out;
          EXPECT_EQ(r.err, "");
          break;
        case Case::Version:
          EXPECT_EQ(r.out, name + " " + version);
          EXPECT_EQ(r.err, "");
          break;
        case Case::Refused:
          EXPECT_EQ(r.out, "");
          EXPECT_EQ(r.err,
                    name + ": unknown option '" + c.option + "'; try '" + name + " --help'\n");
          break;
      }
    }
  }
  EXPECT_TRUE(fs::is_empty(home)) << "an option made settings or drives";
}

// --window is an option of every program with a PC screen, taken out of the
// arguments before the others are looked at.
TEST_F(ProgramOptions, WindowIsKnownWhereThereIsAScreen) {
  for (const OwnProgram& p : ownPrograms()) {
    if (p.kind == ProgramKind::DosUtility) continue;
    SCOPED_TRACE(p.file);
    test::RunResult r = run(p, {"--window", "--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = run(p, {"--help"});
    EXPECT_NE(r.out.find("\n  --window "), std::string::npos) << r.out;
  }
}

// Without a display system a window asked for is refused at once, with
// the reason, rather than opened where no one can see it; auto goes on to
// the terminal instead.
TEST_F(ProgramOptions, AWindowWithoutADisplayIsRefused) {
  const std::string refusal =
      ": cannot open a window: no graphical display (DISPLAY or WAYLAND_DISPLAY)\n";
  struct Case {
    std::vector<std::string> args, env;
    bool refused;
  };
  const Case cases[] = {
      {{"--window"}, {}, true},
      {{}, {"CORVELLE_DISPLAY=window"}, true},
      {{"--window"}, {"DISPLAY=:64999"}, true},  // a display that is not there
      {{}, {"CORVELLE_DISPLAY=auto", "DISPLAY=:64999"}, false},
  };
  for (const char* file : {"crv10", "crvai"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(file) + ::testing::PrintToString(c.args) +
                   ::testing::PrintToString(c.env));
      test::RunOptions o;
      o.env = c.env;
      o.env.push_back("HOME=" + home.string());
      o.unset = {"DISPLAY",         "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "CORVELLE_PC_SCREEN",
                 "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_STATE_HOME",  "CORVELLE_DRIVES",
                 "CORVELLE_STATE"};
      o.timeoutMs = 5000;
      std::vector<std::string> argv = c.args;
      argv.insert(argv.begin(), std::string(CRV_BIN_DIR) + "/" + file);
      test::RunResult r = test::runCaptured(argv, o);
      EXPECT_EQ(r.status, 1);
      if (c.refused)
        EXPECT_EQ(r.err, file + refusal);
      else
        EXPECT_EQ(r.err, std::string(file) + ": Corvelle must be run in a terminal\n");
    }
  }
  EXPECT_TRUE(fs::is_empty(home)) << "a program that did not run made its first-run files";
}

// The program itself ran with the arguments, rather than the options: a
// program with a screen goes on to want its terminal; a DOS utility, a line
// program, does its work or says what is wrong with its arguments.
void expectTheProgramRan(const OwnProgram& p, const test::RunResult& r) {
  if (p.kind != ProgramKind::DosUtility) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(p.file) + ": Corvelle must be run in a terminal\n");
    return;
  }
  EXPECT_NE(r.status, -1) << "still running";
  EXPECT_FALSE(r.out.starts_with("Usage: ")) << r.out;
  EXPECT_EQ(r.out.find("(Corvelle 3.10)"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << r.err;
}

// A lone "--" ends the options: what follows is the program's.
TEST_F(ProgramOptions, AfterTheEndOfOptionsTheProgramRuns) {
  for (const OwnProgram& p : ownPrograms()) {
    SCOPED_TRACE(p.file);
    expectTheProgramRan(p, run(p, {"--", "--help"}));
    // One that refused to run for want of a terminal made nothing.
    if (p.kind != ProgramKind::DosUtility) {
      EXPECT_TRUE(fs::is_empty(home));
    }
    for (const auto& e : fs::directory_iterator(home)) fs::remove_all(e.path());
  }
}

// Started by the command interpreter (in its PC screen), a program takes
// every argument as its own, as DOS programs do: nothing is an option.
TEST_F(ProgramOptions, InsideThePcScreenEveryArgumentIsTheProgramsOwn) {
  for (const OwnProgram& p : ownPrograms()) {
    for (const char* arg : {"--help", "--version", "--bogus"}) {
      SCOPED_TRACE(std::string(p.file) + " " + arg);
      expectTheProgramRan(p, run(p, {arg}, "", {"CORVELLE_PC_SCREEN=1"}));
    }
  }
}

TEST_F(ProgramOptions, OutputThatCannotBeWrittenIsAFailure) {
  for (const OwnProgram& p : ownPrograms()) {
    SCOPED_TRACE(p.file);
    test::RunResult r = run(p, {"--version"}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  }
}

// The shell's own switches still come through main: on a terminal of 25
// rows, "50" asks for more than there is, also after a "--".
TEST(ProgramArguments, ShellSwitchesPassThroughTheOptions) {
  for (std::vector<std::string> args : {std::vector<std::string>{"50"}, {"--", "50"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    test::DesktopWorld world;
    test::PtyProgram p("crv10", world.options(args));
    EXPECT_TRUE(p.waitFor([&] {
      for (int r = 1; r <= 25; ++r)
        if (p.text(r).find("at least 80 x 50") != std::string::npos) return true;
      return false;
    })) << p.dump();
  }
}

}  // namespace
}  // namespace crv
