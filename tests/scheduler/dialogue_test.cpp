/*
 * Checks what the scheduler reads from the user and what it draws: the date on the command line,
 * the help text, the day view and the entry loop. The dialogue tests queue keys on a test machine,
 * call the function and then read back the screen, the day record and the returned answer. Slots 0
 * to 11 stand for 7 a.m. to 6 p.m. and appear on rows 4 to 15, so a slot's row is its number plus
 * 4.
 */
#include <gtest/gtest.h>

#include "scheduler/crvap.h"
#include "tests/support/fixture.h"
#include "util/showtims.h"

namespace crv {
namespace {

using test::TestMachine;

// An empty or blank tail means today. A missing year is the current one, years such as 92 and 0
// are taken from 1900, and the result must lie between 1900 and 2500. Blanks around the numbers
// are accepted, but slashes are not.
TEST(CommandDate, FormsAcceptedAndRefused) {
  TestMachine t;  // today is 4 February 1992
  struct {
    const char* tail;
    int month, day, year;  // year 0: no valid date
  } cases[] = {
      {"", 2, 4, 1992},
      {"   ", 2, 4, 1992},
      {" 12-25", 12, 25, 1992},
      {" 12-25-92", 12, 25, 1992},
      {" 12-25-1992", 12, 25, 1992},
      {" 12-25-0", 12, 25, 1900},
      {" 12-25-99", 12, 25, 1999},
      {" 12-25-2500", 12, 25, 2500},
      {" 2- 4- 1992", 2, 4, 1992},
      {"  2-29-92  ", 2, 29, 1992},
      {" 2-29-1900", 0, 0, 0},
      {" 13-1-92", 0, 0, 0},
      {" 12-25-2501", 0, 0, 0},
      {" 12-25-1899", 0, 0, 0},
      {" 1225", 0, 0, 0},
      {" 12/25/92", 0, 0, 0},
      {" 0-5-92", 0, 0, 0},
      {" 12-0-92", 0, 0, 0},
      {" 4-31-92", 0, 0, 0},
      {" help", 0, 0, 0},
      {" -", 0, 0, 0},
  };
  for (auto c : cases) {
    // None of these is a possible answer, so a parser that left the year unset would fail even
    // where 0 is expected.
    int m = -1, d = -1, y = -1;
    ParseCommandDate(c.tail, m, d, y);
    EXPECT_EQ(y, c.year) << '"' << c.tail << '"';
    if (c.year) {
      EXPECT_EQ(m, c.month) << c.tail;
      EXPECT_EQ(d, c.day) << c.tail;
    }
  }
}

// Reading stops at the first character that cannot belong to the number, and text without one
// gives 0. Halves round to the even neighbour, 2.5 to 2 and 3.5 to 4, and large values stop at the
// 16-bit limits.
TEST(CommandDate, NumberAtStartOfText) {
  struct {
    const char* text;
    int value;
  } cases[] = {{"3pm", 3}, {" 11 ", 11}, {"0", 0},         {"13", 13},         {"x", 0},
               {"", 0},    {"-5", -5},   {"+4", 4},        {"12-25", 12},      {"2.5", 2},
               {"3.5", 4}, {"6.7am", 7}, {"99999", 32767}, {"-99999", -32768}, {"- 4", 0},
               {"7 8", 7}};
  for (auto c : cases) EXPECT_EQ(NumberAtStart(c.text), c.value) << '"' << c.text << '"';
}

TEST(Usage, HelpTextWithAndWithoutTheRefusal) {
  const std::string rule(39, '\xC4');
  for (const char* tail : {" 1225", " HeLp", " help me"}) {
    TestMachine t;
    t.m.console.color(14, 1);
    t.m.console.cls();
    ShowUsage(tail);
    bool help = std::string(tail) != " 1225";
    int r = 1;
    EXPECT_EQ(t.text(r++), std::string(80, ' ')) << t.dump();
    EXPECT_EQ(t.text(r++, 1, 39), rule);
    // The refusal and the blank row after it push the help text from row 3 down to row 5; r
    // follows, so the checks below fit both layouts.
    if (!help) {
      EXPECT_EQ(t.text(r++, 1, 17), "Not a valid date.");
      EXPECT_EQ(t.text(r++), std::string(80, ' '));
    }
    EXPECT_EQ(t.text(r, 1, 38), "Scheduler expects a date in the format") << t.dump();
    EXPECT_EQ(t.text(r + 8, 1, 28), "current date as the default.");
    EXPECT_EQ(t.text(r + 9, 1, 39), rule);
    // Yellow, 14, on blue, 1, makes the attribute 1 * 16 + 14 = 1Eh.
    EXPECT_EQ(t.attr(r, 1), 0x1E);
  }
}

TEST(DayView, TitlesWithTheProgramsSpellings) {
  EXPECT_EQ(DateTitle(2, 4, 1992), "Tueday Feburary 4, 1992");
  EXPECT_EQ(DateTitle(9, 25, 1991), "Wednsday September 25, 1991");
  EXPECT_EQ(DateTitle(12, 25, 1992), "Friday December 25, 1992");
  EXPECT_EQ(DateTitle(1, 1, 1900), "Monday January 1, 1900");
}

TEST(DayView, SlotLinesAndTitleLine) {
  TestMachine t;
  t.m.console.color(14, 1);
  t.m.console.cls();
  DayRecord day;
  StoreSlot(day, 0, "Breakfast");
  StoreSlot(day, 5, "Lunch");
  ShowSlots(day);
  EXPECT_EQ(t.text(4, 1, 23), " 7:00 a.m. \xAF\xB3 Breakfast");
  EXPECT_EQ(t.text(8, 1, 14), "11:00 a.m. \xAF\xB3 ");
  EXPECT_EQ(t.text(9, 1, 19), "12:00 noon \xAF\xB3 Lunch");
  EXPECT_EQ(t.text(10, 1, 14), " 1:00 p.m. \xAF\xB3 ");
  EXPECT_EQ(t.text(15, 1, 14), " 6:00 p.m. \xAF\xB3 ");
  // The label takes 11 columns and the separator with its blank 3, so the text starts in column 15
  // and 66 columns remain. The zero bytes of an unused slot must come out as blanks.
  EXPECT_EQ(t.text(15, 15), std::string(66, ' ')) << "an untouched slot shows blank";
  EXPECT_EQ(t.text(25), kTitleText);
  EXPECT_EQ(t.attr(25, 1), 0x70);
  EXPECT_EQ(t.attr(4, 1), 0x1E);
}

// Runs the entry loop with the keys given; the loop must end within them.
struct Entry {
  TestMachine t;
  DayRecord day;
  bool changed = false;
  explicit Entry(const std::string& keys) {
    t.m.console.color(14, 1);
    t.m.console.cls();
    // The keys must be queued before the call, which reads them at once; running short would throw
    // ScriptExhausted out of this constructor.
    t.backend.keys(keys);
    changed = EnterAppointments(day);
  }
};

// Hours 7 to 12 map to slots 0 to 5 and hours 1 to 6 to slots 6 to 11: 3pm is 3 + 5 = slot 8, on
// row 12. No a.m. or p.m. is needed, since an hour occurs once in the day shown.
TEST(Appointments, EachHourGoesToItsSlotAndRow) {
  struct {
    const char* hour;
    int slot, row;
    const char* label;
  } cases[] = {{"7", 0, 4, " 7:00 a.m. "},    {" 11 ", 4, 8, "11:00 a.m. "},
               {"12", 5, 9, "12:00 noon "},   {"1", 6, 10, " 1:00 p.m. "},
               {"3pm", 8, 12, " 3:00 p.m. "}, {"6", 11, 15, " 6:00 p.m. "}};
  for (auto c : cases) {
    // The script gives the hour, the text, an x to leave the loop and a y for the save question.
    Entry e(std::string(c.hour) + "\rTeam call, room 4\rx\ry");
    EXPECT_TRUE(e.changed) << c.hour;
    EXPECT_EQ(SlotText(e.day, c.slot), "Team call, room 4" + std::string(33, ' ')) << c.hour;
    EXPECT_EQ(e.t.text(c.row),
              std::string(c.label) + "\xAF\xB3 Team call, room 4" + std::string(80 - 31, ' '))
        << e.t.dump();
    // Untouched slots must keep their zero bytes; blanks written there would look the same on the
    // screen but change the record.
    for (int s = 0; s < kSlotCount; ++s)
      EXPECT_EQ(e.day.slots[static_cast<size_t>(s)][0], s == c.slot ? 'T' : '\0') << c.hour;
  }
}

TEST(Appointments, PromptForTheHourOnRow22) {
  for (auto [hour, prompt] :
       {std::pair{"7", " 7:00 a.m. appointment: "}, std::pair{"12", "12:00 noon appointment: "},
        std::pair{"4", " 4:00 p.m. appointment: "}}) {
    TestMachine t;
    t.m.console.color(14, 1);
    t.m.console.cls();
    // The script ends after the hour, so the program stops while it waits for the text, with the
    // prompt still on row 22 and the cursor just past its 24 characters.
    t.backend.keys(std::string(hour) + "\r");
    DayRecord day;
    EXPECT_THROW(EnterAppointments(day), ScriptExhausted);
    EXPECT_EQ(t.text(19, 27, 28), "Enter the hour, [1] to [12],") << t.dump();
    EXPECT_EQ(t.text(20, 18, 45), "for a new appointment, or enter [X] to EXIT: ");
    EXPECT_EQ(t.text(22, 1, 24), prompt) << t.dump();
    EXPECT_EQ(t.m.console.row(), 22);
    EXPECT_EQ(t.m.console.col(), 25);
  }
}

TEST(Appointments, AnswersThatAreNoHourChangeNothing) {
  // Zero, 13, a negative number, letters and an empty line are each refused, and x then leaves
  // without the save question because nothing was entered.
  Entry e("0\r13\r-3\rabc\r\rx\r");
  EXPECT_FALSE(e.changed);
  for (const auto& slot : e.day.slots) EXPECT_EQ(slot[0], '\0');
  EXPECT_EQ(e.t.text(22), std::string(80, ' ')) << "no save question\n" << e.t.dump();

  Entry ended("5x\r");  // any X ends the loop, even after a number
  EXPECT_FALSE(ended.changed);
  EXPECT_EQ(ended.day.slots[10][0], '\0');
}

TEST(Appointments, SaveQuestionTakesOnlyYOrN) {
  struct {
    const char* keys;
    bool saved;
    char shown;
  } cases[] = {{"q y", true, 'Y'}, {"\rN", false, 'N'}, {"n", false, 'N'}, {"Y", true, 'Y'}};
  for (auto c : cases) {
    TestMachine t;
    t.m.console.color(14, 1);
    t.m.console.cls();
    // The 9 with an empty text counts as a change and brings up the save question. The Down key,
    // and any q, blank or Enter before the letter, must be passed over.
    t.backend.keys("9\r\rX\r").ext(keys::kDown).keys(c.keys);
    DayRecord day;
    EXPECT_EQ(EnterAppointments(day), c.saved) << c.keys;
    EXPECT_EQ(SlotText(day, 2), std::string(50, ' ')) << "an empty answer stores a blank slot";
    std::string q = "Save the appointments just entered? [Y] or [N] ";
    EXPECT_EQ(t.text(22, 17, static_cast<int>(q.size()) + 1), q + c.shown) << t.dump();
    EXPECT_TRUE(t.backend.scriptEmpty() || std::string(c.keys).size() > 1);
  }
}

TEST(Appointments, LongTextCutAndCommaInHourRefused) {
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty.push_back(static_cast<char>('a' + i % 26));
  // If "8," were taken as 8, the second 8 would become the text and the letters would be read as
  // an hour, so slot 1 would not hold them.
  Entry e("8,\r8\r" + sixty + "\rx\ry");
  EXPECT_TRUE(e.changed);
  EXPECT_EQ(SlotText(e.day, 1), sixty.substr(0, 50));
  EXPECT_EQ(e.t.text(5, 15, 50), sixty.substr(0, 50));
  EXPECT_EQ(e.t.text(5, 65), std::string(16, ' ')) << "nothing past the 50 characters";
}

}  // namespace
}  // namespace crv
