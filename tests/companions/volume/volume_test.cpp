/*
 * Follows a volume label from what the user types to the settings file and back. checkLabel tidies
 * or refuses the typed text, setIniValue edits the settings as a string, and storeLabel puts the
 * result in the file that loadSettings reads. CRVRV is run over the whole path with scripted keys.
 * Tests that touch the file use a fixture with its own directory and environment, because the
 * settings are found through environment variables.
 */
#include "platform/host/volume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "companions/volume/crvrv.h"
#include "platform/dos/dos.h"
#include "platform/host/settings.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

Drive driveAt(const std::string& root) {
  Drive d;
  d.root = root;
  return d;
}

TEST(VolumeLabel, DosRules) {
  struct Case {
    const char* typed;
    bool ok;
    const char* result;
  } cases[] = {
      {"work", true, "WORK"},
      {"My Disk 2", true, "MY DISK 2"},
      {"ABCDEFGHIJK", true, "ABCDEFGHIJK"},
      {"ABCDEFGHIJKL", false, "Too many characters in volume label"},
      {"A.B", false, "Invalid characters in volume label"},
      {"A*", false, "Invalid characters in volume label"},
      {"tab\there", false, "Invalid characters in volume label"},
      {"", true, ""},
      {"DATA   ", true, "DATA"},
      {"  MY DATA ", true, "MY DATA"},
  };
  for (const Case& c : cases) {
    // The label starts with a text that no case expects, so the empty label passes only if
    // checkLabel really writes it.
    std::string label = "unchanged", error;
    EXPECT_EQ(checkLabel(c.typed, label, error), c.ok) << c.typed;
    // The result column holds the label when the text is accepted and the message when it is
    // refused.
    EXPECT_EQ(c.ok ? label : error, c.result) << c.typed;
  }
}

TEST(VolumeLabel, SettingsTextKeepsEverythingElse) {
  const std::string text =
      "; my drives\n[drive C]\npath = /c\nlabel = OLD\n\n[drive D]\npath = /d ; comment\n";
  // An empty value removes the line, a missing key is added to its section, and a missing section
  // is added at the end after a blank line. Comments, blank lines and the other keys stay as they
  // were.
  struct Case {
    const char *section, *value, *expected;
  } cases[] = {
      {"drive C", "NEW",
       "; my drives\n[drive C]\npath = /c\nlabel = NEW\n\n[drive D]\npath = /d ; comment\n"},
      {"drive D", "DATA",
       "; my drives\n[drive C]\npath = /c\nlabel = OLD\n\n[drive D]\npath = /d ; comment\nlabel = "
       "DATA\n"},
      {"drive C", "", "; my drives\n[drive C]\npath = /c\n\n[drive D]\npath = /d ; comment\n"},
      {"drive E", "NEWE",
       "; my drives\n[drive C]\npath = /c\nlabel = OLD\n\n[drive D]\npath = /d ; comment\n\n"
       "[drive E]\nlabel = NEWE\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(setIniValue(text, c.section, "label", c.value), c.expected) << c.section;
  // The label line is found in its own section only.
  EXPECT_EQ(setIniValue("[a]\nlabel = X\n[b]\n", "b", "label", "Y"),
            "[a]\nlabel = X\n[b]\nlabel = Y\n");
  // The file as the reader takes it: a header with a comment after "]", a
  // key given twice (the last counts), a section given twice, a value going
  // on in an indented line. The label is replaced or removed everywhere.
  const std::string messy =
      "[drive C] ; main\nlabel = A\n\v B\npath = /c\n[drive D]\npath = /d\n[drive C]\nlabel = C\n";
  // The indented line belongs to the value A, so it has to go with it; left behind, it would
  // continue whatever line came before it. The vertical tab counts as indentation here.
  EXPECT_EQ(setIniValue(messy, "drive C", "label", ""),
            "[drive C] ; main\npath = /c\n[drive D]\npath = /d\n[drive C]\n");
  // Both old labels go and the new one stands in the last section of that name.
  EXPECT_EQ(setIniValue(messy, "drive C", "label", "NEW"),
            "[drive C] ; main\npath = /c\n[drive D]\npath = /d\n[drive C]\nlabel = NEW\n");
}

// A settings file of its own, with the environment's drive map put aside.
class SettingsFile : public ::testing::Test {
 protected:
  // The variables are cleared before the new directory is set, so nothing from the user's own
  // setup can reach the tests.
  void SetUp() override {
    for (const char* v : {"CORVELLE_DRIVES", "CORVELLE_STATE", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. A
      // variable that was not set is kept as nullopt, so that TearDown unsets it instead of making
      // it empty.
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(v);
    }
    // The process number keeps test programs running at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("crvvol." + std::to_string(::getpid()));
    fs::create_directories(dir_ / "corvelle");
    fs::create_directories(dir_ / "c");
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    std::ofstream(dir_ / "corvelle/corvelle.ini") << "[drive C]\npath = " << (dir_ / "c").string()
                                                  << "\n[state]\ndir = " << dir_.string() << "\n";
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    fs::remove_all(dir_);
  }
  // Gives the raw text of the file, so a test can check what was written without relying on
  // loadSettings.
  std::string ini() const {
    std::ifstream f(dir_ / "corvelle/corvelle.ini");
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SettingsFile, StoredLabelIsWhatTheNextStartReads) {
  std::string error;
  ASSERT_TRUE(storeLabel('C', "WORK DISK", error)) << error;
  Settings s = loadSettings();
  // This has to stop the test on failure, since the next line takes the first drive.
  ASSERT_EQ(s.drives.size(), 1u);
  EXPECT_EQ(s.drives[0].label, "WORK DISK");
  ASSERT_TRUE(storeLabel('C', "", error)) << error;
  EXPECT_EQ(loadSettings().drives[0].label, "");
  // No file of this name may stay beside the settings once a label is stored.
  EXPECT_FALSE(fs::exists(dir_ / "corvelle/corvelle.ini.new"));
}

TEST_F(SettingsFile, SetVolumeAsksAndStores) {
  test::TestMachine t;
  std::vector<Drive> drives{driveAt((dir_ / "c").string())};
  // The machine is given only a pointer to this object, so it must live until CRVRV has returned.
  Dos dos(drives, 2);
  t.m.dos = &dos;
  // What the box stands over, as the screen of the program that ran it.
  for (int i = 0; i < t.m.screen.cellCount(); ++i)
    t.m.screen.cell(i) = Cell{static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 128)};
  // Letters repeat after 26 cells and colours after 128, so the same pair returns only after 1664.
  // A screen put back one row or column off would not match this copy.
  const Screen before = t.m.screen;
  t.m.console.locate(12, 1);
  t.m.console.showCursor(true);
  t.backend.keys("a.b\rbackup\r ");  // a refused label, then a good one, then a key
  CRVRV("");
  EXPECT_NE(ini().find("label = BACKUP"), std::string::npos) << ini();
  EXPECT_TRUE(t.backend.scriptEmpty());
  // It leaves the screen and the cursor as it found them.
  for (int i = 0; i < t.m.screen.cellCount(); ++i)
    ASSERT_EQ(t.m.screen.cell(i), before.cell(i)) << i << "\n" << t.dump();
  EXPECT_EQ(t.m.console.row(), 12);
  EXPECT_EQ(t.m.console.col(), 1);
  EXPECT_TRUE(t.m.console.cursorVisible());
}

// With the drive map in the environment there is no settings file to change, so storeLabel refuses
// and names the variable in its message.
TEST(VolumeLabelEnvironment, TheEnvironmentsDriveMapIsNeverWritten) {
  ::setenv("CORVELLE_DRIVES", "C=/tmp", 1);
  std::string error;
  EXPECT_FALSE(storeLabel('C', "X", error));
  EXPECT_NE(error.find("CORVELLE_DRIVES"), std::string::npos);
  ::unsetenv("CORVELLE_DRIVES");
}

TEST(VolumeSerial, SameForTheSameDirectory) {
  Drive a = driveAt(fs::temp_directory_path().string());
  EXPECT_EQ(volumeSerial(a), volumeSerial(a));
  // Nine characters are two groups of four with a hyphen, the form that the missing directory
  // below shows with zeros.
  EXPECT_EQ(volumeSerial(a).size(), 9u);
  Drive gone = driveAt("/nonexistent/dir");
  EXPECT_EQ(volumeSerial(gone), "0000-0000");
}

}  // namespace
}  // namespace crv
