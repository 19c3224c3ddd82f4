#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "platform/pc/errors.h"
#include "scheduler/crvap.h"
#include "tests/scheduler/diary.h"

namespace crv {
namespace {

using test::Diary;

// One run of the program on the diary's drive with the keys given.
void run(Diary& d, const std::string& tail, const std::string& keys) {
  d.t.backend.keys(keys);
  CRVAP(tail);
  // Keys left over mean that the program ended before it had read the whole dialogue, so the file
  // checks after it would prove little.
  EXPECT_TRUE(d.t.backend.scriptEmpty()) << "keys left over\n" << d.t.dump();
}

// Identifies the file behind a name. A new index put in place of the old one is another file,
// which a comparison of contents alone would not show when the lines are the same.
ino_t inode(const std::string& host) {
  struct stat st {};
  ::stat(host.c_str(), &st);
  return st.st_ino;
}

TEST(AppointmentFiles, LookingOnlyCreatesAnEmptyFileAndNoIndex) {
  Diary d;
  // The text is typed but the save is refused with n, so the data file exists with no record in
  // it.
  run(d, " 2-4-1992", "7\rLunch\rx\rn");
  EXPECT_TRUE(d.exists(d.appPath()));
  EXPECT_EQ(d.app(), "");
  EXPECT_FALSE(d.exists(d.ndxPath()));
  EXPECT_EQ(d.t.text(1), std::string(80, ' ')) << "the screen is cleared at the end";

  run(d, " 13-1-92", "");  // no valid date: the help text stays on the screen
  EXPECT_EQ(d.t.text(2, 1, 39), std::string(39, '\xC4'));
  EXPECT_EQ(d.t.text(3, 1, 17), "Not a valid date.");
  EXPECT_EQ(d.app(), "");
}

TEST(AppointmentFiles, FirstSaveIntoEmptyFiles) {
  Diary d;
  run(d, " 2-4-1992", "7\rStaff meeting\rx\ry");
  EXPECT_EQ(d.app(), Diary::record({{0, "Staff meeting"}}));
  // 33637 is the day number of 4 February 1992, and record 1 is the first 600 bytes of the data
  // file.
  EXPECT_EQ(d.ndx(), "33637,1\r\n");
  EXPECT_FALSE(d.exists(d.sparePath()));
}

TEST(AppointmentFiles, DaysSavedOutOfOrderKeepTheIndexSorted) {
  Diary d;
  run(d, " 3-5-92", "9\rFifth\rx\ry");
  run(d, " 3-1-92", "2\rFirst\rx\ry");
  // 5 March was saved first and keeps record 1, while 1 March is appended as record 2. The index
  // still lists 1 March first, as 33663 comes before 33667.
  EXPECT_EQ(d.ndx(), "33663,2\r\n33667,1\r\n");
  EXPECT_EQ(d.app(), Diary::record({{2, "Fifth"}}) + Diary::record({{7, "First"}}));

  // Each day comes back from its own record (the view is read while it waits).
  for (auto [tail, row, text] :
       {std::tuple{" 3-5-1992", 6, "Fifth"}, std::tuple{" 3-1-1992", 11, "First"}}) {
    // With no keys queued the program throws at its first prompt, which leaves the day view on the
    // screen.
    EXPECT_THROW(CRVAP(tail), ScriptExhausted);
    EXPECT_EQ(d.t.text(row, 15, 5), text) << d.t.dump();
    // Row 6 is 9 a.m. and row 11 is 2 p.m.; the other day's row must be blank, or the wrong record
    // was read.
    EXPECT_EQ(d.t.text(row == 6 ? 11 : 6, 15, 5), "     ");
  }
  EXPECT_EQ(d.t.text(1, 28, 20), "Sunday March 1, 1992");
}

TEST(AppointmentFiles, SecondSaveRewritesOnlyItsRecord) {
  Diary d;
  run(d, " 3-5-92", "9\rFifth\rx\ry");
  run(d, " 3-1-92", "2\rFirst\rx\ry");
  std::string index = d.ndx();
  ino_t before = inode(d.ndxPath());
  run(d, " 3-5-92", "10\rSecond visit\rx\ry");
  // The day already has record 1, so the new 10 a.m. text joins the old 9 a.m. text there, and the
  // file stays two records long.
  EXPECT_EQ(d.app(),
            Diary::record({{2, "Fifth"}, {3, "Second visit"}}) + Diary::record({{7, "First"}}));
  EXPECT_EQ(d.ndx(), index);
  EXPECT_EQ(inode(d.ndxPath()), before) << "the index was not rewritten";
}

TEST(AppointmentFiles, NoAtTheSaveQuestionLeavesBothFilesAlone) {
  Diary d;
  run(d, " 3-5-92", "9\rFifth\rx\ry");
  std::string app = d.app(), ndx = d.ndx();
  ino_t before = inode(d.ndxPath());
  run(d, " 3-5-92", "9\rChanged\rx\rN");  // a day with a record
  run(d, " 3-6-92", "9\rNew\rx\rn");      // a day without one
  EXPECT_EQ(d.app(), app);
  EXPECT_EQ(d.ndx(), ndx);
  EXPECT_EQ(inode(d.ndxPath()), before);
}

TEST(AppointmentFiles, RecordsWithoutIndexShowTheFileErrorScreen) {
  Diary d;
  Diary::put(d.appPath(), Diary::record({{0, "kept"}}));
  // The wait is measured on the test machine's own clock, so the exact 3000 ms can be expected.
  int64_t start = d.t.clock.monoMs();
  EXPECT_THROW(CRVAP(" 2-4-1992"), ProgramExit);
  EXPECT_EQ(d.t.clock.monoMs() - start, 3000) << "waits three seconds for a key";
  // The box runs from row 3, column 15 to row 10, column 65; these two checks read its opposite
  // corners.
  EXPECT_EQ(d.t.ch(3, 15), 0xD5);
  EXPECT_EQ(d.t.ch(10, 65), 0xBE);
  EXPECT_EQ(d.t.ch(11, 14), ' ') << "no shadow";
  EXPECT_EQ(d.t.text(4, 35, 11), "FILE ERROR:");
  // 9Fh is bright white on blue, 1Fh, with the blink bit 80h added.
  EXPECT_EQ(d.t.attr(4, 35), 0x9F);
  EXPECT_EQ(d.t.text(5, 35, 10), std::string(10, '\xC4'));
  EXPECT_EQ(d.t.attr(5, 44), 0x9F);
  EXPECT_EQ(d.t.text(6, 17, 49), "CRV310.APP (the apointment database file) exists,");
  EXPECT_EQ(d.t.text(7, 17, 47), "but the index file, CRV310.NDX, can't be found.");
  EXPECT_EQ(d.t.text(9, 22, 39), "Press any key to terminate the program.");
  EXPECT_EQ(d.t.attr(9, 22), 0x1E);
  EXPECT_EQ(d.app(), Diary::record({{0, "kept"}}));
  EXPECT_FALSE(d.exists(d.ndxPath()));

  // The key is queued before the start, so the clock must not move at all.
  d.t.backend.keys(" ");
  start = d.t.clock.monoMs();
  EXPECT_THROW(CRVAP(" 2-4-1992"), ProgramExit);
  EXPECT_EQ(d.t.clock.monoMs(), start) << "a key ends the wait at once";
}

// The reader takes one index line for each record in the data file. Two records with a single line
// therefore run past the end, while a line that is malformed, out of order, repeated or pointing
// outside the file is reported by its number.
TEST(AppointmentFiles, DamagedIndexIsReportedAndNothingChanges) {
  const std::string two = Diary::record({{0, "one"}}) + Diary::record({{0, "two"}});
  struct {
    std::string app, ndx, message;
  } cases[] = {
      {two, "33637,1\r\n", "Input past end of file"},
      {two, "33637,1\r\nabc\r\n", "Bad index line 2"},
      {two, "33637,1\r\n\r\n", "Bad index line 2"},
      {two, "33640,1\r\n33637,2\r\n", "Bad index line 2"},  // out of order
      {two, "33637,1\r\n33637,2\r\n", "Bad index line 2"},  // the same day twice
      {two, "33637,1\r\n33640,1\r\n", "Bad index line 2"},  // one record for two days
      {two, "33637,1\r\n33640,3\r\n", "Bad index line 2"},  // past the last record
      {two, "33637,-1\r\n33640,2\r\n", "Bad index line 1"},
  };
  for (auto& c : cases) {
    Diary d;
    Diary::put(d.appPath(), c.app);
    Diary::put(d.ndxPath(), c.ndx);
    // These keys would enter and save an appointment if the index were accepted, so the unchanged
    // files below show that the program stopped first.
    d.t.backend.keys("7\rx\rx\ry");
    try {
      CRVAP(" 2-4-1992");
      ADD_FAILURE() << "accepted " << c.ndx;
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("crv310.ndx"), std::string::npos) << e.what();
    }
    EXPECT_EQ(d.app(), c.app);
    EXPECT_EQ(d.ndx(), c.ndx);
  }
}

// A data file with more records than the index can number (sparse here)
// is reported by name; neither file is touched.
TEST(AppointmentFiles, AFileTooLargeToAddressIsReportedAndKept) {
  Diary d;
  Diary::put(d.ndxPath(), "33637,1\r\n");
  // This makes 2^32 + 1 records. Cut to 32 bits the count would be 1, which agrees with the single
  // index line, so a narrowed count would let the file pass as sound.
  const off_t size = off_t{600} * (off_t{1} << 32) + 600;
  { std::ofstream(d.appPath(), std::ios::binary) << Diary::record({{0, "one"}}); }
  // Extending the file this way leaves a hole after the first record, so the huge size needs
  // hardly any disk space where sparse files are supported.
  ASSERT_EQ(::truncate(d.appPath().c_str(), size), 0);
  d.t.backend.keys("7\rx\rx\ry");
  try {
    CRVAP(" 2-4-1992");
    ADD_FAILURE() << "a file of " << size << " bytes was taken";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("crv310.app"), std::string::npos) << e.what();
  }
  struct stat st {};
  ASSERT_EQ(::stat(d.appPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);
  EXPECT_EQ(d.ndx(), "33637,1\r\n");
}

// The data file holds one record, so one line is read and what follows it, a DOS end-of-file mark
// or a further entry, does not matter.
TEST(AppointmentFiles, IndexReaderToleratesBlanksBareLineFeedsAndExtraLines) {
  for (std::string ndx :
       {" 33637 , 1 \r\n", "33637,1\n", "33637,1", "33637,1\r\n\x1A", "33637,1\r\n40000,2\r\n"}) {
    Diary d;
    Diary::put(d.appPath(), Diary::record({{1, "Shown"}}));
    Diary::put(d.ndxPath(), ndx);
    d.t.backend.keys("");
    EXPECT_THROW(CRVAP(" 2-4-1992"), ScriptExhausted);
    EXPECT_EQ(d.t.text(5, 15, 5), "Shown") << ndx;
  }
}

TEST(AppointmentFiles, MissingConfigurationOrDataDirectoryIsNamed) {
  struct {
    bool dataDir;
    const char* config;
    const char* message;
  } cases[] = {{false, "C\r\n", "Path not found"},
               {true, nullptr, "File not found"},
               {true, "", "Input past end of file"}};
  for (auto c : cases) {
    Diary d(c.dataDir, c.config ? c.config : "");
    // The fixture writes a configuration file in any case, so the case without one has to delete
    // it again.
    if (!c.config) std::filesystem::remove(d.configPath());
    try {
      CRVAP(" 2-4-1992");
      ADD_FAILURE() << c.message;
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The states a save killed part way leaves behind: the diary reads as before
// the save, and the next save tidies up.
TEST(AppointmentFiles, UnfinishedSaveReadsAsNotMade) {
  const std::string one = Diary::record({{0, "kept"}});
  struct {
    std::string app;
    bool ndx;  // CRV310.NDX holds the line for record 1
  } cases[] = {
      {"", false},                                 // spare index only
      {Diary::record({{0, "lost"}}), false},       // first save: record in, no index yet
      {one + Diary::record({{0, "lost"}}), true},  // record appended, index not replaced
      {one + Diary::record({{0, "lost"}}).substr(0, 200), true},  // torn append
      {one + Diary::record({{0, "lost"}}).substr(0, 400), true},
  };
  // The torn appends leave 200 and 400 bytes of a 600-byte record, on either side of half, so a
  // count rounded to the nearest record would go wrong on the second.
  for (auto& c : cases) {
    Diary d;
    Diary::put(d.appPath(), c.app);
    if (c.ndx) Diary::put(d.ndxPath(), "33636,1\r\n");
    // The spare file marks the save as unfinished. A record without an index reads as an empty
    // diary here, whereas the same state without the spare brings up the file error screen.
    Diary::put(d.sparePath(), "33636,1\r\n33637,2\r\n");
    d.t.backend.keys("");
    EXPECT_THROW(CRVAP(" 2-4-1992"), ScriptExhausted);  // the unsaved day is empty
    EXPECT_EQ(d.t.text(4, 15, 4), "    ") << c.app.size();

    run(d, " 2-4-1992", "8\rnew\rx\ry");
    // The leftover bytes must be replaced, not followed: the new day takes record 2 after a kept
    // record, or record 1 when there is no index.
    std::string expected = (c.ndx ? one : "") + Diary::record({{1, "new"}});
    EXPECT_EQ(d.app(), expected) << c.app.size();
    EXPECT_EQ(d.ndx(), c.ndx ? "33636,1\r\n33637,2\r\n" : "33637,1\r\n");
    EXPECT_FALSE(d.exists(d.sparePath()));
  }
}

// A rewrite killed part way: once the new record lies whole beside the file
// it is the day's, however much of it reached the file; cut short, or no
// longer naming the day's record, it is ignored. The next save tidies up.
TEST(AppointmentFiles, RecordBesideTheFileCountsOnlyWhenWhole) {
  const std::string old1 = Diary::record({{0, "old"}});
  const std::string new1 = Diary::record({{0, "old"}, {4, "new text"}});
  const std::string two = Diary::record({{1, "two"}});
  const std::string whole = "33636,1\r\n" + new1;
  struct {
    std::string inPlace, beside;
    bool taken;
  } cases[] = {
      {new1.substr(0, 203) + old1.substr(203), whole, true},  // torn in the new slot
      {old1, whole, true},                                    // not yet begun
      {new1, whole, true},                                    // done, not yet removed
      {old1, whole.substr(0, whole.size() - 1), false},       // cut short
      {old1, "33637,1\r\n" + new1, false},                    // another day's line
  };
  for (auto& c : cases) {
    Diary d;
    Diary::put(d.appPath(), c.inPlace + two);
    Diary::put(d.ndxPath(), "33636,1\r\n33637,2\r\n");
    Diary::put(d.besidePath(), c.beside);
    const std::string& want = c.taken ? new1 : old1;
    {
      AppointmentFiles f;
      f.OpenAppointmentFiles();
      DayRecord r;
      f.ReadDayRecord(1, r);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.slots.data()), kRecordBytes), want)
          << c.beside.size();
    }
    run(d, " 2-4-1992", "9\rmore\rx\ry");  // the other day
    EXPECT_EQ(d.app(), want + Diary::record({{1, "two"}, {2, "more"}})) << c.beside.size();
    EXPECT_EQ(d.ndx(), "33636,1\r\n33637,2\r\n");
    EXPECT_FALSE(d.exists(d.besidePath()));
  }
}

}  // namespace
}  // namespace crv
