#include "commands/disk/diskops.h"

#include <gtest/gtest.h>

#include "platform/pc/errors.h"
#include "shell/crv10.h"
#include "shell/menuslct.h"
#include "tests/commands/disk/rig.h"
#include "tests/support/fixture.h"
#include "util/drives.h"
#include "util/showtims.h"

namespace crv::test {
namespace {

// The screen that a command starts from. The utility tests look for Corvelle on row 25 again
// afterwards, because a utility's output takes over the screen.
void desktop() {
  CRV10START();
  SHOWTITLE();
}

// The desktop with the disk utilities installed.
void utilityDesktop(TestDrives& d) {
  installDosUtilities(d);
  desktop();
}

// Hold the script until the text is centred on the row.
void expectCentred(TestMachine& t, int row, const std::string& text) {
  // The column is worked out from the text itself, so a question's trailing blank belongs in the
  // string that is passed.
  t.backend.waitText(row, centreCol(text), text);
}

// One complete run of a command that asks for two drives, with the command line expected from the
// two answers.
struct UtilityCase {
  void (*command)();
  const char* first;  // question, then the key typed
  Key firstKey;
  const char* second;  // nullptr for one question
  Key secondKey;
  const char* line;  // what reached the utility
};

// Letters keep the case they were typed in. RESTORE gets the answers in reverse: C is typed first
// as the drive to restore, but the drive with the backup goes first on the line, giving "A: C:".
// DISKCOPY accepts the same drive twice.
const UtilityCase kUtilities[] = {
    {BACKUPDRV, "What drive do you wish to backup? ", "c", "What is the source drive to use? ", "a",
     "BACKUP.EXE c:\\ a: /s /f /l"},
    {RESTOREDRV, "Which drive do you want to restore? ", "C",
     "What drive contains the backup disk? ", "A", "RESTORE.EXE A: C:"},
    {COPYDISK, "What is the source drive? ", "A", "What is the target drive? ", "A",
     "DISKCOPY.EXE A: A:"},
    {COPYDISK, "What is the source drive? ", "d", "What is the target drive? ", "B",
     "DISKCOPY.EXE d: B:"},
};

// The answers go into the command line as typed; the utility's screen is
// replaced by the desktop as soon as it ends, without waiting for a key (the
// script has none left).
TEST(DiskUtilities, RunTheCommandLineBuiltFromTheAnswers) {
  for (const UtilityCase& c : kUtilities) {
    TestMachine t;
    TestDrives d(t, "ABCD");
    utilityDesktop(d);
    expectCentred(t, 4, c.first);
    t.backend.waitText(11, 33, "Available Drives").key(c.firstKey);
    expectCentred(t, 4, c.second);
    // The letter in the panel's first box shows that the panel stands under the second question
    // too, before its key is released.
    t.backend.waitText(14, 15, "A").key(c.secondKey);
    c.command();
    // The log is compared as a whole, so a utility that ran twice would fail as well.
    EXPECT_EQ(d.get('C', "DOSUTIL.LOG"), std::string(c.line) + "\n") << c.line;
    EXPECT_TRUE(workAreaBlank(t)) << t.dump();
    EXPECT_EQ(t.text(25, 1, 8), "Corvelle");
    EXPECT_EQ(t.attr(25, 1), 0x70);
    EXPECT_TRUE(t.m.mouse.visible());
  }
}

TEST(DiskUtilities, CheckDriveKeepsTheReportUntilAKey) {
  TestMachine t;
  TestDrives d(t, "ABCD");
  utilityDesktop(d);
  const std::string cont = "Press any key to continue.";
  expectCentred(t, 4, "What drive do you wish to check?");
  // This key answers the drive question. The next one is held until both the report and the notice
  // are up, so it can only be the key that ends the wait.
  t.backend.key("b");
  // The report and the notice under it, white on black.
  t.backend.waitText(1, 1, "CHKDSK.EXE b: /f");
  expectCentred(t, 23, cont);
  t.backend.key("x");
  CHECKDRV();
  EXPECT_EQ(d.get('C', "DOSUTIL.LOG"), "CHKDSK.EXE b: /f\n");
  EXPECT_TRUE(t.backend.scriptEmpty());
  EXPECT_TRUE(workAreaBlank(t)) << t.dump();
  EXPECT_EQ(t.text(25, 1, 8), "Corvelle");
  EXPECT_TRUE(t.m.mouse.visible());
}

TEST(DiskUtilities, CheckDriveReportIsWhiteOnBlackAndWaitsWithoutLimit) {
  TestMachine t;
  TestDrives d(t, "ACD");
  utilityDesktop(d);
  t.backend.key("c");
  // The script holds nothing after the drive letter. Running dry here means that CHECKDRV was
  // still waiting for a key, and the report is left on the screen for the checks below.
  EXPECT_THROW(CHECKDRV(), ScriptExhausted);
  EXPECT_EQ(t.text(1, 1, 16), "CHKDSK.EXE c: /f") << t.dump();
  const std::string cont = "Press any key to continue.";
  EXPECT_EQ(t.text(23, centreCol(cont), cont.size()), cont);
  EXPECT_EQ(t.attr(23, centreCol(cont)), 0x07);
  EXPECT_EQ(t.attr(12, 40), 0x07);  // the whole screen was cleared in white on black
  EXPECT_EQ(t.text(25), std::string(80, ' '));
}

// All keys of a case are queued at once: in "cz" the c answers the first question and the z the
// second.
struct RefusalCase {
  void (*command)();
  int left, right;  // the question box
  std::string keys;
  const char* message;
};

// An answer is refused with a message in the question box for two seconds,
// then the command ends with nothing run.
TEST(DiskUtilities, RefuseNoDriveAndDrivesThatDoNotExist) {
  // There is no drive B on this machine, so B is refused like Q and Z. The messages are matched to
  // the letter, including one blank or two between the sentences, because the length also decides
  // the centred column.
  const RefusalCase cases[] = {
      {CHECKDRV, 20, 62, "q", "Q: does not exist.  Please try again."},
      {CHECKDRV, 20, 62, "\r", "A drive must be chosen."},
      {BACKUPDRV, 21, 61, "q", "Q: does not exist. Please try again."},
      {BACKUPDRV, 21, 61, "cz", "Z: does not exist.  Please try again."},
      {RESTOREDRV, 20, 61, "\xff", "A drive must be chosen."},
      {RESTOREDRV, 20, 61, "Cb", "B: does not exist.  Please try again."},
      {COPYDISK, 21, 60, "A\r", "A drive must be chosen."},
      {COPYDISK, 21, 60, "1", "1: does not exist.  Please try again."},
  };
  for (const RefusalCase& c : cases) {
    TestMachine t;
    TestDrives d(t, "ACD");
    utilityDesktop(d);
    t.backend.keys(c.keys);
    expectCentred(t, 4, c.message);
    // The two characters are the top left and bottom right corners of the box, so this pins its
    // position and size while the message is in it.
    t.backend.waitText(3, c.left, "\xd5").waitText(5, c.right, "\xbe");
    int64_t start = t.clock.monoMs();
    c.command();
    EXPECT_EQ(t.clock.monoMs() - start, 2000) << c.message;
    EXPECT_TRUE(t.backend.scriptEmpty()) << c.message;
    EXPECT_TRUE(workAreaBlank(t)) << c.message << t.dump();
    EXPECT_FALSE(d.exists('C', "DOSUTIL.LOG")) << c.message;
  }
}

TEST(DiskUtilities, ExtendedKeyIsNoDrive) {
  TestMachine t;
  TestDrives d(t, "ACD");
  utilityDesktop(d);
  // The key is neither Enter nor a character, and it must still end the command without starting
  // CHKDSK.
  t.backend.ext(keys::kDown);
  CHECKDRV();
  EXPECT_FALSE(d.exists('C', "DOSUTIL.LOG"));
  EXPECT_TRUE(workAreaBlank(t));
}

// CURDRIVE hands the drive back through its argument as an upper-case letter and a colon, such as
// "C:".
std::string currentDrive() {
  std::string drive;
  CURDRIVE(drive);
  return drive;
}

TEST(ChangeDrive, MakesTheTypedDriveCurrent) {
  // Lower-case letters are accepted, and so is C, which is current already.
  for (const char* key : {"d", "A", "c"}) {
    TestMachine t;
    TestDrives d(t, "ACD");
    desktop();
    t.backend.waitText(11, 33, "Available Drives").keys(key);
    int64_t start = t.clock.monoMs();
    CHANGEDRV();
    EXPECT_EQ(currentDrive(), std::string(1, static_cast<char>(std::toupper(*key))) + ":");
    // A successful change shows no message, so no time may pass.
    EXPECT_EQ(t.clock.monoMs(), start);
    EXPECT_TRUE(workAreaBlank(t));
    EXPECT_TRUE(t.m.mouse.visible());
  }
}

TEST(ChangeDrive, RefusalsShowTheirMessagesAndKeepTheDrive) {
  struct Case {
    Key key;
    int64_t ms;  // all pauses together
    int left, right;
    const char* message;
  };
  // Without a letter the picker pauses for 3000 ms and CHANGEDRV's own message for another 2000,
  // which makes 5000. A letter without a drive gets past the picker and costs only the 2000. The
  // box is also wider for that message, columns 10 to 70 instead of 21 to 61.
  const Case cases[] = {
      // The picker's own two-line message comes first.
      {"\r", 5000, 21, 61, "A drive must be chosen."},
      {"\xff", 5000, 21, 61, "A drive must be chosen."},
      {"q", 2000, 10, 70, "Q: does not exist.  Please try again."},
      {"b", 2000, 10, 70, "B: does not exist.  Please try again."},
  };
  for (const Case& c : cases) {
    TestMachine t;
    TestDrives d(t, "ACD");
    desktop();
    t.backend.key(c.key);
    // The total time doubles as the mark of the cases in which the picker speaks first. Both
    // messages use row 4, so the first has to be waited for and its pause passed before the second
    // can be expected.
    if (c.ms == 5000) {
      expectCentred(t, 4, "A drive letter must be entered");
      t.backend.advance(3000);  // the picker's pause
    }
    expectCentred(t, 4, c.message);
    t.backend.waitText(3, c.left, "\xd5").waitText(5, c.right, "\xbe");
    int64_t start = t.clock.monoMs();
    CHANGEDRV();
    EXPECT_EQ(t.clock.monoMs() - start, c.ms) << c.message;
    EXPECT_TRUE(t.backend.scriptEmpty()) << c.message;
    EXPECT_EQ(currentDrive(), "C:");
    EXPECT_TRUE(workAreaBlank(t)) << t.dump();
  }
}

TEST(DefaultDrive, ShowsTheCurrentDriveForThreeSeconds) {
  for (const char* drive : {"C", "D"}) {
    TestMachine t;
    TestDrives d(t, "ACD");
    int ok = 0;
    // The drive is selected before the command runs, so the D pass shows that the notice follows
    // the current drive and is not fixed to C.
    SELDRIVE(drive, ok);
    desktop();
    expectCentred(t, 4, std::string("The current default drive is Drive ") + drive + ":");
    t.backend.waitText(3, 20, "\xd5").waitText(5, 60, "\xbe");
    int64_t start = t.clock.monoMs();
    SHOWDRV();
    EXPECT_EQ(t.clock.monoMs() - start, 3000);
    EXPECT_TRUE(t.backend.scriptEmpty());
    EXPECT_TRUE(workAreaBlank(t));
    EXPECT_TRUE(t.m.mouse.visible());
  }
}

// The Disk menu's entries reach their commands: each shows its first
// question (or its notice) and gives up on Enter.
TEST(DiskMenu, EntriesRunTheirCommands) {
  struct Case {
    int item;
    int row;
    const char* text;
  };
  const Case cases[] = {
      {1, 4, "What drive do you wish to backup? "},
      {2, 4, "Which drive do you want to restore? "},
      {5, 11, "Available Drives"},
      {6, 4, "What drive do you wish to check?"},
      {7, 4, "The CONFIG.SYS file must be in the root directory of"},
      {8, 4, "The current default drive is Drive C:"},
      {9, 4, "What is the source drive? "},
  };
  for (const Case& c : cases) {
    TestMachine t;
    TestDrives d(t);
    CRV10START();
    // Item 7 opens with a yes or no warning, which is declined with n; the other entries get
    // Enter. The wait stands before the key, so an entry that reached the wrong command would not
    // get its key.
    t.backend.waitText(c.row, centreCol(c.text), c.text).keys(c.item == 7 ? "n" : "\r");
    // The first argument, 3, picks the Disk menu and the second the entry in it.
    MENUSLCT(3, c.item);
    EXPECT_TRUE(t.backend.scriptEmpty()) << c.text;
    EXPECT_TRUE(workAreaBlank(t)) << c.text;
  }
}

}  // namespace
}  // namespace crv::test
