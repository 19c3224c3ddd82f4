#include "commands/fileops/fileattr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/dirscan1.h"
#include "kit/restart.h"
#include "platform/pc/keyboard.h"
#include "tests/commands/browse/rig.h"
#include "util/readdir.h"

namespace crv {
namespace {

using test::Rig;

std::string attrsOf(const std::string& file) {
  std::string a;
  int ok = 0;
  GETATTR(file, a, ok);
  return ok ? a : "(missing)";
}

void setAttrs(const std::string& file, const std::string& letters) {
  int ok = 0;
  SETATTR(file, letters, ok);
  ASSERT_EQ(ok, 1) << file;
}

// Answer the selector with dir, tag the first n listed files, end the list.
void pickFiles(Rig& r, const std::string& dir, int n) {
  r.answer(dir);
  for (int i = 0; i < n; ++i) r.backend.key(" ").ext(keys::kDown);
  r.backend.key("\r");
}

TEST(SetAttributes, AnswerSetsExactlyItsLetters) {
  struct Case {
    const char* before;
    std::string answer;
    std::string after;
  };
  const Case cases[] = {
      {"A", "rha", "RH___A"}, {"RHSA", "", "______"}, {"RHSA", "X", "______"},
      {"", "a s", "__S__A"},  {"R", "hrr", "RH____"}, {"A", "  Sz  ", "__S___"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Rig r;
    r.drives.put('C', "TEMP/note.txt", "x");
    setAttrs("C:\\TEMP\\NOTE.TXT", c.before);
    std::string shownBefore = attrsOf("C:\\TEMP\\NOTE.TXT");
    pickFiles(r, "C:\\temp", 1);
    r.answer(c.answer);
    FILEATTR();

    EXPECT_EQ(attrsOf("C:\\TEMP\\NOTE.TXT"), c.after);
    // The name as the list holds it, the old letters, the question, the
    // answer where it was typed, then the full path and the new letters.
    EXPECT_TRUE(r.sawCentred(5, "NOTE.TXT     has the following attribute(s):")) << r.seenDump();
    EXPECT_TRUE(r.sawCentred(6, shownBefore));
    EXPECT_TRUE(r.sawCentred(8, "Attributes: (R)ead only, (H)idden"));
    EXPECT_TRUE(r.sawCentred(9, "(S)ystem, and (A)rchive"));
    EXPECT_TRUE(r.sawCentred(11, "What attributes do you wish to set?"));
    EXPECT_EQ(r.seen(12, 20, static_cast<int>(c.answer.size())), c.answer);
    EXPECT_TRUE(r.sawCentred(14, "C:\\TEMP\\NOTE.TXT     now has the following attribute(s):"));
    EXPECT_TRUE(r.sawCentred(15, c.after));
    EXPECT_EQ(r.backend.seen.at(4, 5).ch, 0xD5);
    EXPECT_EQ(r.backend.seen.at(16, 75).ch, 0xBE);

    EXPECT_EQ(r.text(12), std::string(80, ' ')) << "the work area is cleared";
    EXPECT_NE(r.text(25), std::string(80, ' ')) << "the title line is drawn";
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(SetAttributes, RootFileIsNamedWithoutADoubleBackslash) {
  Rig r;
  r.drives.put('D', "top.dat", "x");
  pickFiles(r, "D:\\", 1);
  r.answer("h");
  FILEATTR();
  EXPECT_EQ(attrsOf("D:\\TOP.DAT"), "_H____");
  EXPECT_TRUE(r.sawCentred(14, "D:\\TOP.DAT      now has the following attribute(s):"))
      << r.seenDump();
}

TEST(SetAttributes, EachTaggedFileGetsItsOwnAnswer) {
  Rig r;
  r.drives.put('C', "TEMP/ONE.TXT", "1");
  r.drives.put('C', "TEMP/TWO.TXT", "2");
  r.drives.put('C', "TEMP/THREE.TXT", "3");
  std::vector<std::string> order = test::listed("C:\\TEMP\\*.*", "RHSAN");
  ASSERT_EQ(order.size(), 3u);
  pickFiles(r, "C:\\TEMP", 2);
  // The first message is cut short with Enter; that key ends the message
  // only and does not answer for the second file.
  r.answer("r").backend.key("\r");
  r.answer("s");
  FILEATTR();
  EXPECT_EQ(attrsOf("C:\\TEMP\\" + test::trimRight(order[0])), "R_____");
  EXPECT_EQ(attrsOf("C:\\TEMP\\" + test::trimRight(order[1])), "__S___");
  EXPECT_EQ(attrsOf("C:\\TEMP\\" + test::trimRight(order[2])), "_____A") << "not tagged";
  EXPECT_TRUE(r.backend.scriptEmpty());
}

// Two files tagged in dir (a DOS path); the first answer is "rh". The
// command must give up at the first file with message, touching neither.
void expectAbandoned(Rig& r, const std::string& dir, const std::string& message) {
  const std::string a = dir + "\\A.TXT", b = dir + "\\B.TXT";
  const std::string aBefore = attrsOf(a), bBefore = attrsOf(b);
  pickFiles(r, dir, 2);
  r.answer("rh");
  EXPECT_THROW(FILEATTR(), Restart);
  EXPECT_TRUE(r.sawCentred(10, message)) << r.seenDump();
  // The message stands alone inside the frame.
  EXPECT_EQ(r.seen(5, 6, 69), std::string(69, ' '));
  EXPECT_EQ(r.backend.seen.at(4, 5).ch, 0xD5);
  EXPECT_EQ(r.backend.seen.at(16, 75).ch, 0xBE);
  EXPECT_EQ(r.text(10), std::string(80, ' ')) << "the work area is cleared";
  EXPECT_TRUE(r.m.mouse.visible());
  EXPECT_EQ(attrsOf(a), aBefore);
  EXPECT_EQ(attrsOf(b), bBefore);
}

std::string dosPath(char drive, std::string rel) {
  for (char& ch : rel)
    if (ch == '/') ch = '\\';
  return std::string(1, drive) + ":\\" + rel;
}

TEST(SetAttributes, DirectoryTooDeepToNameIsNotCutToAnother) {
  // Cut to the 64 characters a DOS path holds, ...\DEEPDIR.EXT would become
  // ...\DEEPDIR.E, a directory that holds files of the same names.
  Rig r;
  std::string parents;
  for (int i = 1; i <= 6; ++i) parents += "DIR0000" + std::to_string(i) + "/";
  const std::string deep = parents + "DEEPDIR.EXT", cut = parents + "DEEPDIR.E";
  ASSERT_EQ(dosPath('C', cut).size() - 2, 64u);
  for (const char* name : {"A.TXT", "B.TXT"}) {
    r.drives.put('C', deep + "/" + name, "deep");
    r.drives.put('C', cut + "/" + name, "cut");
  }
  const std::string cutBefore = attrsOf(dosPath('C', cut + "/A.TXT"));
  expectAbandoned(r, dosPath('C', deep), "The file could not be found.");
  EXPECT_EQ(attrsOf(dosPath('C', cut + "/A.TXT")), cutBefore);
}

TEST(SetAttributes, AttributesThatCannotBeSet) {
  Rig r;
  r.drives.put('C', "RO/A.TXT", "a");
  r.drives.put('C', "RO/B.TXT", "b");
  test::TempMount mount(r.drives.host('C', "RO"), "bind");
  if (!mount.ok) GTEST_SKIP() << mount.error;
  expectAbandoned(r, "C:\\RO", "There was an error in setting the attribute(s).");
}

}  // namespace
}  // namespace crv
