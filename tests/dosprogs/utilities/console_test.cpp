// The pure parts the utilities share: command tails, DOS dates, numbers,
// and the backup set's control file.
#include "dosprogs/utilities/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include "dosprogs/utilities/backupset.h"

namespace crv {
namespace {

// A question takes its one key and leaves the keys typed after it in the
// terminal, for the next question or the prompt, as the PC's buffer does:
// "yx" typed at once answers two questions.
TEST(UtilConsole, KeysTypedAfterAnAnswerStay) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // The console's own output goes to /dev/null, so the pseudo-terminal carries nothing but the
  // typed keys.
  int sink = ::open("/dev/null", O_WRONLY);
  // A whole line, so that the terminal, back in line mode, shows what is left.
  ASSERT_EQ(::write(master, "yx\r", 3), 3);
  {
    // The inner block ends the console before the descriptors it was given are closed.
    UtilConsole con(slave, sink);
    EXPECT_EQ(con.key(), 'y');
    // Polling looks without reading, so the x is still there for the second key(). In line mode
    // input counts as ready once its line is complete, which is why the write above ends in a
    // carriage return.
    pollfd left{slave, POLLIN, 0};
    ASSERT_EQ(::poll(&left, 1, 1000), 1) << "the keys after the answer were thrown away";
    EXPECT_EQ(con.key(), 'x');
  }
  ::close(sink);
  ::close(slave);
  ::close(master);
}

TEST(UtilArgs, WordsAndSwitchesAsDosSplitsThem) {
  struct Case {
    const char* tail;
    std::vector<std::string> words;
    std::vector<std::string> switches;  // name=value
  } cases[] = {
      {"c:\\ a: /s /f /l", {"c:\\", "a:"}, {"S=", "F=", "L="}},
      {"a:/s/F", {"a:"}, {"S=", "F="}},
      {"  c:\\work   a:  ", {"c:\\work", "a:"}, {}},
      {"c: /l:c:\\log.txt /d:12-24-92", {"c:"}, {"L=c:\\log.txt", "D=12-24-92"}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    UtilArgs a = parseUtilArgs(c.tail);
    EXPECT_EQ(a.words, c.words) << c.tail;
    std::vector<std::string> got;
    // Folds a switch back into the table's name=value form. One without a value becomes "S=", the
    // same as one with an empty value, so the table does not tell these two apart. Names come back
    // in capitals while values keep their case: /l:c:\log.txt gives "L=c:\log.txt".
    for (auto& s : a.switches) got.push_back(s.name + "=" + s.value.value_or(""));
    EXPECT_EQ(got, c.switches) << c.tail;
  }
  EXPECT_TRUE(parseUtilArgs("/s /M").onlySwitches("S F M"));
  EXPECT_FALSE(parseUtilArgs("/s /x").onlySwitches("S F M"));
  // Letters run together do not count as two switches: /sf is refused although S and F are both
  // allowed.
  EXPECT_FALSE(parseUtilArgs("/sf").onlySwitches("S F"));
}

// Years of two digits fall in 1980 to 2079, so 92 is 1992 but 79 is 2079. Written out in full,
// 1979 is refused, as a DOS date cannot go back before 1980.
TEST(UtilArgs, DosDates) {
  struct Case {
    const char* text;
    bool ok;
    int year, month, day;
  } cases[] = {
      {"12-24-92", true, 1992, 12, 24},  {"1/2/2026", true, 2026, 1, 2},
      {"02.29.2024", true, 2024, 2, 29}, {"02-29-2023", false, 0, 0, 0},
      {"13-01-92", false, 0, 0, 0},      {"12-24", false, 0, 0, 0},
      {"01-01-1979", false, 0, 0, 0},    {"1-1-79", true, 2079, 1, 1},
      {"x-1-92", false, 0, 0, 0},        {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DosStamp d;
    ASSERT_EQ(parseDosDate(c.text, d), c.ok) << c.text;
    if (!c.ok) continue;
    // A DOS date packs the years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in
    // bits 0 to 4. 12-24-92 is 12 * 512 + 12 * 32 + 24 = 6552, which these three lines take apart
    // into 1992, 12 and 24 again.
    EXPECT_EQ(1980 + (d.date >> 9), c.year) << c.text;
    EXPECT_EQ((d.date >> 5) & 15, c.month) << c.text;
    EXPECT_EQ(d.date & 31, c.day) << c.text;
  }
}

TEST(BackupControl, TextRoundTripsAndForeignTextIsRefused) {
  BackupControl c;
  c.set = "1798-42";
  c.disk = 3;
  c.last = true;
  c.source = "C:\\WORK";
  c.date = "12-24-2026";
  c.time = "04:39:18";
  c.bytes = 1469440;
  c.checksum = 0x7e0c3cf4a1b2c3d4ull;
  c.entries = 16;
  c.continuesAt = 52224;
  c.continuesTotal = 100000;
  BackupControl back;
  ASSERT_TRUE(parseBackupControl(backupControlText(c), back));
  EXPECT_EQ(back.set, c.set);
  EXPECT_EQ(back.disk, 3);
  EXPECT_TRUE(back.last);
  EXPECT_EQ(back.source, c.source);
  EXPECT_EQ(back.bytes, c.bytes);
  EXPECT_EQ(back.checksum, c.checksum);
  EXPECT_EQ(back.entries, c.entries);
  EXPECT_EQ(back.continuesAt, c.continuesAt);
  EXPECT_EQ(back.continuesTotal, c.continuesTotal);
  // c leaves this flag alone though it fills in continuesAt and continuesTotal, so reading those
  // two must not turn it on.
  EXPECT_FALSE(back.continued);
  EXPECT_EQ(backupArchiveName(3), "BACKUP.003");
  EXPECT_EQ(backupControlName(12), "CONTROL.012");
  // In turn: no text, another format number, disk 0 (disks count from 1), no set name, and a
  // number with a letter after its digits.
  for (const char* bad :
       {"", "[backup]\nformat = 2\nset = x\ndisk = 1\n",
        "[backup]\nformat = 1\nset = x\ndisk = 0\n", "[backup]\nformat = 1\ndisk = 1\n",
        "[backup]\nformat = 1\nset = x\ndisk = 1\n[archive]\nbytes = 12x\n"}) {
    BackupControl x;
    EXPECT_FALSE(parseBackupControl(bad, x)) << bad;
  }
}

}  // namespace
}  // namespace crv
