/*
 * Runs the settings loader against a throwaway home directory and checks the drives, state
 * directory and files that result. The sources covered are the built-in default of a first run,
 * the environment variables and a settings file, along with the parsers for drive lists and ini
 * text beneath them. Some tests pass the loaded settings on to makeDos to see which drive and
 * directory a program starts in. Input that cannot be used is expected to end in a FatalError,
 * whose text is checked where it names a line.
 */
#include "platform/host/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform/pc/errors.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

// A private HOME with no XDG variables and no CORVELLE_ overrides, put
// back as it was afterwards.
class SettingsTest : public ::testing::Test {
 protected:
  // SetUp saves and clears these and TearDown restores them. A test that sets a variable missing
  // from this list would leak it into the tests after it.
  static constexpr const char* kVars[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                          "XDG_STATE_HOME", "CORVELLE_DRIVES", "CORVELLE_STATE"};
  // An empty optional means the variable was not set, which differs from being set to an empty
  // string, and TearDown keeps the two apart.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  std::string home;

  void SetUp() override {
    for (auto v : kVars) {
      const char* val = std::getenv(v);
      // The value is copied before unsetenv, since the pointer from getenv may not outlive the
      // change.
      saved.emplace_back(v, val ? std::optional<std::string>(val) : std::nullopt);
      ::unsetenv(v);
    }
    std::string tmpl = (fs::temp_directory_path() / "crvhome-XXXXXX").string();
    // mkdtemp replaces the X's in tmpl itself, so home can be taken from it only afterwards.
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    home = tmpl;
    ::setenv("HOME", home.c_str(), 1);
  }
  void TearDown() override {
    for (auto& [k, v] : saved)
      if (v)
        ::setenv(k.c_str(), v->c_str(), 1);
      else
        ::unsetenv(k.c_str());
    // remove_all deletes symbolic links without following them, so the links to the programs go
    // and the programs stay.
    fs::remove_all(home);
  }
  static std::string slurp(const std::string& p) {
    // Binary mode keeps "\r\n" as it is on disk. A file that cannot be opened gives "", so the
    // comparison fails instead of the helper.
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(SettingsTest, FirstRunCreatesTheDefaultAndTheSecondReusesIt) {
  Settings s = loadSettings();
  const std::string c = home + "/.local/share/corvelle/c";
  EXPECT_FALSE(s.fromEnvironment);
  EXPECT_EQ(s.file, home + "/.config/corvelle/corvelle.ini");
  ASSERT_EQ(s.drives.size(), 2u);
  EXPECT_EQ(s.drives[0].letter, 'C');
  EXPECT_EQ(s.drives[0].root, c);
  EXPECT_EQ(s.drives[1].letter, 'H');
  EXPECT_EQ(s.drives[1].root, home);
  EXPECT_EQ(slurp(c + "/CRV.CFG"), "C\r\n");
  EXPECT_TRUE(fs::is_directory(c + "/CRV310/DATA"));
  EXPECT_TRUE(fs::is_directory(s.stateDir));
  EXPECT_TRUE(fs::exists(s.file));
  for (const char* prog : {"crv10", "crvap", "crvai"}) {
    std::string target = programDir() + "/" + prog;
    std::string up = prog;
    for (char& ch : up) ch = static_cast<char>(std::toupper(ch));
    // The link is checked only for programs that have been built; "crv10" must then be linked as
    // CRV10.EXE.
    if (fs::exists(target)) {
      EXPECT_EQ(fs::read_symlink(c + "/CRV310/" + up + ".EXE"), target);
    }
  }
  // The user's own change survives the second run, which reads the file.
  { std::ofstream(c + "/CRV.CFG", std::ios::binary) << "D\r\n"; }
  Settings again = loadSettings();
  EXPECT_EQ(slurp(c + "/CRV.CFG"), "D\r\n");
  ASSERT_EQ(again.drives.size(), 2u);
  EXPECT_EQ(again.drives[0].root, c);
  EXPECT_EQ(again.stateDir, s.stateDir);
  // The drive layer of the default: C:\ when the program starts outside the drives.
  auto dos = makeDos(again);
  // Drive numbers count from A as 0, so C is 2.
  EXPECT_EQ(dos->currentDrive(), 2);
}

TEST_F(SettingsTest, EnvironmentOverridesEverythingAndWritesNothing) {
  ::setenv("CORVELLE_DRIVES", "C=/tmp/t/c;d=/tmp/t/d:inside;A=/tmp/t/a:floppy", 1);
  ::setenv("CORVELLE_STATE", "/tmp/t/state", 1);
  Settings s = loadSettings();
  EXPECT_TRUE(s.fromEnvironment);
  EXPECT_EQ(s.stateDir, "/tmp/t/state");
  ASSERT_EQ(s.drives.size(), 3u);
  // The list comes back sorted by letter with letters raised to upper case: C, d, A becomes A, C,
  // D.
  EXPECT_EQ(s.drives[0].letter, 'A');
  EXPECT_EQ(s.drives[0].kind, DriveKind::Floppy);
  // A floppy has linksInside without being told; the fixed drive D has it through ":inside", and
  // C, given no option, does not.
  EXPECT_TRUE(s.drives[0].linksInside);
  EXPECT_EQ(s.drives[1].root, "/tmp/t/c");
  EXPECT_FALSE(s.drives[1].linksInside);
  EXPECT_EQ(s.drives[2].letter, 'D');
  EXPECT_TRUE(s.drives[2].linksInside);
  EXPECT_TRUE(fs::is_empty(home)) << "nothing read or written under HOME";
  ::setenv("CORVELLE_DRIVES", "C=relative/path", 1);
  EXPECT_THROW(loadSettings(), FatalError);
}

TEST_F(SettingsTest, DriveLists) {
  struct Case {
    const char* text;
    bool ok;
    size_t count;
  } cases[] = {
      {"C=/c", true, 1},          {"C=/c;D=/d;", true, 2}, {"", true, 0},
      {"C=/c;C=/d", false, 0},    {"1=/c", false, 0},      {"C/c", false, 0},
      {"C=/a:b:floppy", true, 1}, {"CC=/c", false, 0},
  };
  for (auto& c : cases) {
    std::vector<Drive> d;
    // An empty list and a trailing semicolon are accepted, a repeated letter is not. The count is
    // compared for accepted lists alone, so what a refused one leaves in d is not pinned down.
    EXPECT_EQ(parseDriveList(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d.size(), c.count) << c.text;
    }
  }
  std::vector<Drive> d;
  ASSERT_TRUE(parseDriveList("C=/a:b:floppy", d));
  EXPECT_EQ(d[0].root, "/a:b") << "only known words after the last colon are options";
  EXPECT_EQ(d[0].kind, DriveKind::Floppy);

  // What a medium holds: floppies 1440K unless told, fixed drives the host's.
  struct Size {
    // K is 1024 bytes, so 720K is 737280. "1.44M" means the usual 1440K, 1440 * 1024 = 1474560,
    // and not 1.44 * 1024 * 1024.
    const char* text;
    uint64_t capacity;
  } sizes[] = {
      {"A=/a:floppy", 1474560},       {"A=/a:floppy:720K", 737280}, {"A=/a:720K:floppy", 737280},
      {"A=/a:floppy:1.44M", 1474560}, {"A=/a:floppy:none", 0},      {"C=/c", 0},
      {"C=/c:2880K", 2949120},        {"A=/a:floppy:100", 0},
  };
  for (auto& c : sizes) {
    // The same d serves all rows, so the call must replace what d held for d[0] to be this row's
    // drive.
    ASSERT_TRUE(parseDriveList(c.text, d)) << c.text;
    EXPECT_EQ(d[0].capacity, c.capacity) << c.text;
  }
  // d still holds the last row. Options are read from the end, and "100" is none, so reading stops
  // there and "floppy" before it remains part of the path too.
  EXPECT_EQ(d[0].root, "/a:floppy:100") << "a size below one sector is no size";
}

TEST_F(SettingsTest, SettingsFileGivesDrivesAndKeepsOtherSections) {
  fs::create_directories(home + "/cfg/corvelle");
  fs::create_directories(home + "/dd/sub");
  ::setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
  {
    // The inner block closes the stream, so the text is on disk before loadSettings reads it.
    std::ofstream f(home + "/cfg/corvelle/corvelle.ini");
    f << "[drive d]\npath = " << home << "/dd\nlabel = DATADISK\n"
      << "[drive A]\npath = /media/floppy\nkind = floppy\nsize = 720K\n"
      << "[colours]\npalette = vga\n"
      << "[state]\ndir = " << home << "/st\n";
  }
  Settings s = loadSettings();
  ASSERT_EQ(s.drives.size(), 2u);
  EXPECT_EQ(s.drives[0].letter, 'A');
  EXPECT_EQ(s.drives[0].kind, DriveKind::Floppy);
  EXPECT_EQ(s.drives[0].capacity, 737280u);
  EXPECT_EQ(s.drives[1].letter, 'D');
  EXPECT_EQ(s.drives[1].capacity, 0u);
  EXPECT_EQ(s.drives[1].label, "DATADISK");
  EXPECT_EQ(s.get("colours", "palette"), "vga");
  EXPECT_EQ(s.get("colours", "missing", "x"), "x");
  EXPECT_EQ(s.stateDir, home + "/st");
  EXPECT_FALSE(fs::exists(home + "/.local/share/corvelle")) << "no default beside a settings file";
  // A program started inside a mapped drive starts there.
  std::string before = fs::current_path();
  // The working directory belongs to the whole process. makeDos picks the starting drive from it,
  // so it is changed just for that call and put back at once.
  fs::current_path(home + "/dd/sub");
  auto dos = makeDos(s);
  fs::current_path(before);
  EXPECT_EQ(dos->currentDrive(), 3);
  std::string p;
  // Here 0 stands for the current drive, not for A, and the path comes back without drive letter
  // or leading backslash.
  dos->getCurrentDir(0, p);
  EXPECT_EQ(p, "SUB");

  // In order: no path, an unknown kind, a drive name of two letters, no drive at all, an unclosed
  // header and an unreadable size.
  struct Bad {
    const char* text;
  } bad[] = {{"[drive C]\nkind = fixed\n"}, {"[drive C]\npath = /c\nkind = tape\n"},
             {"[drive CC]\npath = /c\n"},   {"[state]\ndir = /s\n"},
             {"[drive C\npath = /c\n"},     {"[drive A]\npath = /a\nsize = big\n"}};
  for (auto& b : bad) {
    { std::ofstream(home + "/cfg/corvelle/corvelle.ini") << b.text; }
    EXPECT_THROW(loadSettings(), FatalError) << b.text;
  }
}

// A home directory of any length: the first run writes its path into the
// settings file and every later run reads it back whole.
TEST_F(SettingsTest, PathsOfAnyLengthSurviveTheSecondRun) {
  std::string deep = home;
  // Parts holding ':' and '=', which a cut line would have read as a new key.
  while (deep.size() < home.size() + 300) deep += "/part=with:odd" + std::to_string(deep.size());
  ASSERT_TRUE(fs::create_directories(deep));
  ::setenv("HOME", deep.c_str(), 1);
  Settings first = loadSettings();
  Settings again = loadSettings();
  ASSERT_EQ(again.drives.size(), 2u);
  EXPECT_EQ(again.drives[0].root, deep + "/.local/share/corvelle/c");
  EXPECT_EQ(again.drives[1].root, deep);
  EXPECT_EQ(again.stateDir, first.stateDir);
  // If part of a cut path were read as a header, the second run would count more sections than the
  // first.
  EXPECT_EQ(again.sections.size(), first.sections.size());
}

// A line that cannot be read is reported with its own number, wherever it
// stands after long lines; nothing of the file is used then.
TEST_F(SettingsTest, DamagedLinesAreReportedWithTheirNumber) {
  const std::string longPath = "/" + std::string(300, 'p');
  struct Case {
    std::string text;
    int line;
  } cases[] = {
      {"[drive C]\npath = " + longPath + "\nkind = fixed\n", 0},
      {"; " + std::string(400, 'c') + " = x\n[drive C]\npath = " + longPath + "\n", 0},
      {"[drive C]\npath = " + longPath + " ; note: a = b\n", 0},
      {"[drive C]\npath = " + longPath + "\nno equals sign here\n", 3},
      {"[drive C]\npath = " + longPath + "\n\n[drive D\npath = /d\n", 4},
      {"[drive C]\npath = /c\nlabel = A" + std::string(1, '\0') + "B\nkind = fixed\n", 3},
  };
  for (const Case& c : cases) {
    Settings s;
    EXPECT_EQ(parseIni(c.text, s), c.line) << c.text;
    if (c.line == 0) {
      EXPECT_EQ(s.get("drive C", "path"), longPath) << c.text;
    }
  }
  ::setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
  fs::create_directories(home + "/cfg/corvelle");
  { std::ofstream(home + "/cfg/corvelle/corvelle.ini") << cases[3].text; }
  try {
    loadSettings();
    ADD_FAILURE() << "a damaged settings file was used";
  } catch (const FatalError& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with(": error in line 3")) << e.what();
  }
}

// Two sections for one drive would mix their keys into one drive map entry
// (or map the letter twice): the second is named with its line instead.
TEST_F(SettingsTest, ADriveMappedTwiceIsReportedWithItsLine) {
  ::setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
  fs::create_directories(home + "/cfg/corvelle");
  struct Case {
    std::string text;
    std::string report;  // "" when the file is fine
  } cases[] = {
      {"[drive C]\npath = /c\n[drive D]\npath = /d\n\n[drive C]\npath = /e\n",
       ": [drive C] in line 6 maps drive C: a second time"},
      {"[drive C]\npath = /c\n[drive c]\npath = /e\nkind = floppy\n",
       ": [drive c] in line 3 maps drive C: a second time"},
      {"\xEF\xBB\xBF[drive C]\npath = /c\n; [drive C]\n[drive C]\n",
       ": [drive C] in line 4 maps drive C: a second time"},
      // Not sections: a comment, and a value going on on an indented line.
      {"[drive C]\npath = /c\n; [drive C]\nlabel = A\n  [drive C]\n[state]\ndir = /s\n", ""},
      {"[drive C]\npath = /c\n[drive D]\npath = /d\n[drive C ]\npath = /e\n",
       "[drive C ] needs a letter and an absolute path"},
  };
  for (const Case& c : cases) {
    { std::ofstream(home + "/cfg/corvelle/corvelle.ini") << c.text; }
    try {
      loadSettings();
      // Reached only when nothing was thrown, so the row must expect no report.
      EXPECT_EQ(c.report, "") << c.text;
    } catch (const FatalError& e) {
      const std::string what = e.what();
      // Needed beside the check below, because any text ends with an empty string.
      EXPECT_FALSE(c.report.empty()) << c.text << what;
      EXPECT_TRUE(what.ends_with(c.report)) << what;
      EXPECT_TRUE(what.starts_with("Settings file " + home + "/cfg/corvelle/corvelle.ini")) << what;
    }
  }
}

}  // namespace
}  // namespace crv
