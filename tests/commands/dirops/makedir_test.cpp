/*
 * Puts MAKEDIR and DELETDIR through the same checks, as both ask in the same box, report on the
 * same line and restart on a blank answer. Each case takes a new Rig, calls CRV10START, queues its
 * answer and only then runs the command. Results are read from the screen at the last wait and,
 * for the outcome cases, from the host directories as well.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/dirops/dirops.h"
#include "kit/restart.h"
#include "platform/host/headless.h"
#include "shell/crv10.h"
#include "tests/commands/dirops/dirrig.h"

namespace crv {
namespace {

using test::centreCol;
using test::Rig;
using test::workAreaBlank;

// Pairs a dialogue with its question, so that one test body serves both.
struct Command {
  void (*run)();
  const char* question;
};
const Command kMake{MAKEDIR, "What directory do you wish to create? "};
const Command kRemove{DELETDIR, "What directory do you want to delete? "};

TEST(MakeRemoveDirectory, QuestionAndAnswerInTheirBox) {
  for (const Command& c : {kMake, kRemove}) {
    Rig r;
    CRV10START();
    // No Enter follows, so the script runs out while the prompt still waits; the exception leaves
    // the question on the screen, where text() can read it.
    r.backend.keys("ab");
    EXPECT_THROW(c.run(), ScriptExhausted);
    EXPECT_TRUE(r.showsCentred(5, c.question)) << r.seenDump();
    EXPECT_EQ(r.text(6, 22, 2), "ab");
    EXPECT_EQ(r.m.screen.at(6, 22).attr, 0x1E);
    EXPECT_EQ(r.m.screen.at(4, 20).ch, 0xD5);  // box 4-20-7-60, style 6
    EXPECT_EQ(r.m.screen.at(7, 60).ch, 0xBE);
  }
}

TEST(MakeRemoveDirectory, OutcomeLine) {
  struct Case {
    const char* what;
    // Only a reference: it must name an object that outlives the table, as the namespace constants
    // do.
    const Command& command;
    const char* answer;
    const char* line;     // centred on row 4 during the pause
    const char* present;  // host directories there afterwards
    const char* absent;
  };
  // An empty present or absent skips that check. In the relative case the current directory is
  // C:\CUR, so "new" must appear as CUR/NEW and not as NEW in the root.
  const Case cases[] = {
      {"made, lower case shown upper", kMake, "c:\\new", "C:\\NEW was successfully created.", "NEW",
       ""},
      {"parent missing", kMake, "c:\\none\\sub", "C:\\NONE\\SUB was not successfully created.", "",
       "NONE"},
      {"already there", kMake, "c:\\old", "C:\\OLD was not successfully created.", "OLD", ""},
      {"relative to the current directory", kMake, "new", "NEW was successfully created.",
       "CUR/NEW", "NEW"},
      {"removed", kRemove, "C:\\EMPTY", "C:\\EMPTY was successfully deleted.", "", "EMPTY"},
      {"still holds a file", kRemove, "c:\\old", "C:\\OLD was not successfully deleted.", "OLD",
       ""},
      {"missing", kRemove, "c:\\none", "C:\\NONE was not successfully deleted.", "", "NONE"},
      {"the current directory", kRemove, "c:\\cur", "C:\\CUR was not successfully deleted.", "CUR",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    CRV10START();
    r.drives.put('C', "OLD/keep.txt", "x");
    r.drives.put('C', "CUR/f.txt");
    // Made directly on the host, since put would leave a file in it and the removal needs an empty
    // directory.
    std::filesystem::create_directories(r.drives.host('C', "EMPTY"));
    ASSERT_EQ(r.drives.dos->changeDir("C:\\CUR"), 0);
    r.answer(c.answer);
    int64_t start = r.clock.monoMs();
    c.command.run();
    EXPECT_TRUE(r.sawCentred(4, c.line)) << r.seenDump();
    EXPECT_EQ(r.seen(3, 10, 1), "\xD5");  // box 3-10-5-70
    EXPECT_EQ(r.backend.seen.at(4, centreCol(c.line)).attr, 0x1E);
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    EXPECT_TRUE(workAreaBlank(r));
    EXPECT_TRUE(r.m.mouse.visible());
    if (*c.present) {
      EXPECT_TRUE(r.drives.exists('C', c.present));
    }
    if (*c.absent) {
      EXPECT_FALSE(r.drives.exists('C', c.absent));
    }
    // Must hold in every case, above all when OLD itself is the directory to create or delete.
    EXPECT_TRUE(r.drives.exists('C', "OLD/keep.txt"));
  }
}

TEST(MakeRemoveDirectory, EmptyAnswerRestarts) {
  for (const Command& c : {kMake, kRemove}) {
    Rig r;
    CRV10START();
    // Spaces alone count as no answer.
    r.answer("   ");
    int64_t start = r.clock.monoMs();
    EXPECT_THROW(c.run(), Restart);
    EXPECT_TRUE(r.sawCentred(5, "You must enter a directory.")) << r.seenDump();
    // The message shares the prompt's box, so the typed line must be wiped while the box stays up.
    EXPECT_EQ(r.seen(6, 21, 39), std::string(39, ' '));  // the answer is gone
    EXPECT_EQ(r.seen(4, 20, 1), "\xD5");                 // inside the box that was up
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    EXPECT_TRUE(workAreaBlank(r));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

}  // namespace
}  // namespace crv
