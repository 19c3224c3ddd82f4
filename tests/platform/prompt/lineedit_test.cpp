/*
 * Checks the editing of a command line at two levels. The lower one feeds keys straight to a
 * LineEditor and compares the outcome, text and cursor after them; the table cases share one
 * template and one history, and a few separate tests cover outcomes, limits and the F9 question.
 * The upper one scripts keys into a TestMachine, runs the prompt on them and reads the screen back
 * by row and column. There the whole script is queued before the prompt starts, and the history
 * belongs to the session, so tests that depend on its contents clear it first.
 */
#include "platform/prompt/lineedit.h"

#include <gtest/gtest.h>

#include "platform/prompt/command.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestMachine;

// Keys by name for the tables: one character each, or an extended key.
Key k(const char* name) {
  static const std::pair<const char*, Key> named[] = {
      {"F1", keys::ext(keys::kF1)},
      {"F3", keys::ext(keys::kF1 + 2)},
      {"F8", keys::ext(keys::kF1 + 7)},
      {"F9", keys::ext(keys::kF1 + 8)},
      {"Enter", keys::ch(keys::kEnter)},
      {"Ins", keys::ext(keys::kIns)},
      {"Del", keys::ext(keys::kDel)},
      {"Esc", keys::ch(keys::kEsc)},
      {"BS", keys::ch(keys::kBackspace)},
      {"Left", keys::ext(keys::kLeft)},
      {"Right", keys::ext(keys::kRight)},
      {"Home", keys::ext(keys::kHome)},
      {"End", keys::ext(keys::kEnd)},
      {"CtrlLeft", keys::ext(keys::kCtrlLeft)},
      {"CtrlRight", keys::ext(keys::kCtrlRight)},
      {"Up", keys::ext(keys::kUp)},
      {"Down", keys::ext(keys::kDown)},
      {"PgUp", keys::ext(keys::kPgUp)},
  };
  // Compares contents, not pointers, so equal literals at different addresses still match.
  for (auto& [n, key] : named)
    if (std::string(n) == name) return key;
  // A name missing from the table becomes its first character: a case that used "F2" without
  // adding it above would type a plain F, with no error.
  return keys::ch(name[0]);
}

// One row of the table: the keys are pressed in order on a fresh editor, and only the final text
// and cursor are compared. The cursor is a 0-based offset, equal to the text's length when it
// stands past the last character.
struct EditCase {
  const char* name;
  // Names for k(), so a typed character is a string of one letter.
  std::vector<const char*> keys;
  const char* text;
  size_t cursor;
};

// Template "dir /w", history: "cd sub", "copy a b", "cls".
class Editing : public testing::TestWithParam<EditCase> {};

TEST_P(Editing, TextAndCursor) {
  CommandHistory h;
  for (const char* line : {"cd sub", "copy a b", "cls"}) h.add(line);
  LineEditor ed("dir /w", &h);
  // No key may end the line, which is why Enter occurs in the table only where it answers F9's
  // question.
  for (const char* key : GetParam().keys) EXPECT_EQ(ed.key(k(key)), LineEditor::Outcome::kEditing);
  EXPECT_EQ(ed.text(), GetParam().text);
  EXPECT_EQ(ed.cursor(), GetParam().cursor);
}

// Traces worth knowing: after F1 copies "d", an inserted x leaves the template at "ir /w", so F3
// gives "dxir /w". F8 after "c" finds "cls" first, being newer, then "copy a b", and leaves the
// cursor after the typed part. gtest puts the suite's prefix before these names, so the filter
// Editing.* misses them and Keys/Editing.* selects them.
INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    testing::Values(
        // DOS's template keys.
        EditCase{"F1CopiesOne", {"F1", "F1"}, "di", 2},
        EditCase{"F3CopiesTheRest", {"F3"}, "dir /w", 6},
        EditCase{"TypingOverMovesTheTemplate", {"t", "F3"}, "tir /w", 6},
        EditCase{"DelSkipsATemplateCharacter", {"Del", "F3"}, "ir /w", 5},
        EditCase{"InsertKeepsTheTemplatePlace", {"F1", "Ins", "x", "F3"}, "dxir /w", 7},
        EditCase{"EscStartsAgain", {"a", "b", "Esc", "F1"}, "d", 1},
        EditCase{"BackspaceMovesBackInTemplate", {"F1", "F1", "BS", "F3"}, "dir /w", 6},
        EditCase{"RightAtTheEndIsF1", {"Right", "Right"}, "di", 2},
        // DOSKEY's: moving and editing inside the line.
        EditCase{"LeftThenTypeOverwrites", {"a", "b", "c", "Left", "Left", "x"}, "axc", 2},
        EditCase{"InsertInTheMiddle", {"a", "c", "Left", "Ins", "b"}, "abc", 2},
        EditCase{"DelUnderTheCursor", {"a", "b", "c", "Home", "Del"}, "bc", 0},
        EditCase{"HomeAndEnd", {"a", "b", "Home", "End"}, "ab", 2},
        EditCase{"WordLeft", {"F3", "CtrlLeft"}, "dir /w", 4},
        EditCase{"WordLeftTwice", {"F3", "CtrlLeft", "CtrlLeft"}, "dir /w", 0},
        EditCase{"WordRight", {"F3", "Home", "CtrlRight"}, "dir /w", 4},
        // History.
        EditCase{"UpRecallsTheLast", {"Up"}, "cls", 3},
        EditCase{"UpUpDown", {"Up", "Up", "Up", "Down"}, "copy a b", 8},
        EditCase{"UpStopsAtTheOldest", {"Up", "Up", "Up", "Up"}, "cd sub", 6},
        EditCase{"DownPastTheNewestIsEmpty", {"Up", "Down"}, "", 0},
        EditCase{"PgUpIsTheOldest", {"PgUp"}, "cd sub", 6},
        EditCase{"F8SearchesByTheStart", {"c", "o", "F8"}, "copy a b", 2},
        EditCase{"F8AgainGoesOlder", {"c", "F8", "F8"}, "copy a b", 1},
        EditCase{"F8WithNoMatchKeepsTheLine", {"x", "F8"}, "x", 1},
        // F9: a line of the history by its number in F7's list.
        EditCase{"F9PutsTheNumberedLineOnTheLine", {"F9", "2", "Enter"}, "copy a b", 8},
        EditCase{"F9FirstAndLast", {"F9", "1", "Enter", "F9", "3", "Enter"}, "cls", 3},
        EditCase{"F9ThenTheLineIsEdited", {"F9", "1", "Enter", "BS", "BS", "BS", "x"}, "cd x", 4},
        EditCase{"F9BackspaceTakesBackADigit", {"F9", "3", "BS", "1", "Enter"}, "cd sub", 6},
        EditCase{"F9EscKeepsTheLine", {"a", "b", "F9", "2", "Esc"}, "ab", 2},
        EditCase{"F9NoSuchLineKeepsTheLine", {"a", "F9", "9", "Enter"}, "a", 1},
        EditCase{"F9ZeroKeepsTheLine", {"a", "F9", "0", "Enter"}, "a", 1},
        EditCase{"F9NoNumberKeepsTheLine", {"a", "F9", "Enter"}, "a", 1},
        EditCase{"F9OtherKeysAreNotDigits", {"F9", "x", "Up", "1", "Enter"}, "cd sub", 6},
        EditCase{"F9ThenUpGoesOnFromThatLine", {"F9", "2", "Enter", "Up"}, "cd sub", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Editing, EnterCtrlCAndTheLengthLimit) {
  LineEditor ed("", nullptr);
  EXPECT_EQ(ed.key(keys::ch('a')), LineEditor::Outcome::kEditing);
  EXPECT_EQ(ed.key(keys::ch(keys::kEnter)), LineEditor::Outcome::kEnter);
  EXPECT_EQ(ed.key(keys::ch(3)), LineEditor::Outcome::kCancel);
  EXPECT_EQ(ed.key(keys::ext(0)), LineEditor::Outcome::kCancel);           // Ctrl+Break
  EXPECT_EQ(ed.key(keys::ext(keys::kUp)), LineEditor::Outcome::kEditing);  // no history
  // Characters past the limit are dropped. The count must stay above kMaxLength for this to reach
  // it.
  for (int i = 0; i < 200; ++i) ed.key(keys::ch('x'));
  EXPECT_EQ(ed.text().size(), LineEditor::kMaxLength);
  CommandHistory h;
  h.add("one");
  h.add("one");
  h.add("  ");
  // Neither the immediate repeat nor the line of blanks was stored.
  EXPECT_EQ(h.lines(), std::vector<std::string>{"one"});
  EXPECT_EQ(LineEditor("", &h).key(keys::ext(keys::kF1 + 6)), LineEditor::Outcome::kListHistory);
}

// At the prompt: Up recalls the last line, Ctrl+C cancels a typed line with
// "^C" and a fresh prompt, F7 lists the history, DOSKEY /HISTORY too.
TEST(Editing, AtThePrompt) {
  TestMachine t;
  test::TestDrives d(t);
  sessionHistory().clear();
  t.backend.keys("echo first\r").ext(keys::kUp).keys("\r");
  t.backend.keys("echo gone").key(keys::ch(3));
  t.backend.ext(keys::kF1 + 6).keys("\r");
  t.backend.keys("doskey /history\r").keys("exit\r");
  runCommand("");
  EXPECT_EQ(t.text(1, 1, 15), "C:\\>echo first ") << t.dump();
  EXPECT_EQ(t.text(4, 1, 15), "C:\\>echo first ") << t.dump();
  EXPECT_EQ(t.text(5, 1, 6), "first ");
  EXPECT_EQ(t.text(7, 1, 16), "C:\\>echo gone^C ");
  EXPECT_EQ(t.text(9, 1, 5), "C:\\> ");
  // Only one entry: the recalled "echo first" repeats the line before it, and the cancelled "echo
  // gone" was not kept.
  EXPECT_EQ(t.text(10, 1, 14), "1: echo first ");
  EXPECT_EQ(t.text(12, 1, 5), "C:\\> ");
  EXPECT_EQ(t.text(13, 1, 20), "C:\\>doskey /history ") << t.dump();
  EXPECT_EQ(t.text(14, 1, 11), "echo first ");
  // The list includes the command that prints it, so a line enters the history before it runs.
  EXPECT_EQ(t.text(15, 1, 16), "doskey /history ");
}

// While F9 asks, the line shows the question and the digits, the cursor
// after them; with no history F9 asks nothing; Ctrl+C cancels the line.
TEST(Editing, F9AsksForTheLineNumber) {
  CommandHistory h;
  h.add("dir");
  LineEditor ed("", &h);
  ed.key(keys::ch('a'));
  EXPECT_EQ(ed.key(keys::ext(keys::kF1 + 8)), LineEditor::Outcome::kEditing);
  EXPECT_TRUE(ed.askingNumber());
  ed.key(keys::ch('1'));
  EXPECT_EQ(ed.shown(), "Line number: 1");
  // Thirteen characters of question and one digit.
  EXPECT_EQ(ed.shownCursor(), 14u);
  EXPECT_EQ(ed.text(), "a");
  // Unlike Esc, which drops just the question and keeps editing, Ctrl+C here gives up the whole
  // line.
  EXPECT_EQ(ed.key(keys::ch(3)), LineEditor::Outcome::kCancel);
  EXPECT_FALSE(ed.askingNumber());

  LineEditor none("", nullptr);
  none.key(keys::ext(keys::kF1 + 8));
  EXPECT_FALSE(none.askingNumber());
  CommandHistory empty;
  LineEditor nothing("", &empty);
  nothing.key(keys::ext(keys::kF1 + 8));
  EXPECT_FALSE(nothing.askingNumber());
}

// At the prompt, beside F7's numbered list: F9 shows "Line number: " in
// place of the line, and Enter puts the line of that number there to be
// edited and run.
TEST(Editing, F9AtThePrompt) {
  TestMachine t;
  test::TestDrives d(t);
  sessionHistory().clear();
  // The two echo commands take three rows each, so the third prompt is on row 7. The unfinished
  // "echo x" is there to be replaced.
  t.backend.keys("echo one\r").keys("echo two\r").keys("echo x").ext(keys::kF1 + 8).keys("1");
  t.backend.waitText(7, 1, "C:\\>Line number: 1 ");
  // The recalled line leaves the cursor at its end, so "!" is appended.
  t.backend.keys("\r").waitText(7, 1, "C:\\>echo one ").keys("!\r").keys("exit\r");
  runCommand("");
  EXPECT_EQ(t.text(7, 1, 14), "C:\\>echo one! ") << t.dump();
  EXPECT_EQ(t.text(8, 1, 5), "one! ") << t.dump();
}

TEST(Editing, ALongLineWrapsAndScrollsAtTheBottom) {
  TestMachine t;
  t.m.console.locate(25, 1);
  t.m.console.print("C:\\>");
  std::string typed(100, 'x');
  t.backend.keys(typed + "\r");
  std::string line;
  ASSERT_TRUE(readCommandLine("C:\\>", line));
  EXPECT_EQ(line, typed);
  // Of 104 characters with the prompt, 80 fill one row and 24 wrap. The wrap scrolls the prompt
  // from row 25 to 24, and Enter scrolls it to 23.
  EXPECT_EQ(t.text(23, 1, 8), "C:\\>xxxx") << t.dump();
  EXPECT_EQ(t.text(24, 1, 25), std::string(24, 'x') + " ");
}

}  // namespace
}  // namespace crv
