// The diary out to iCalendar and back in: the file checked by libical's own
// parser and by an independent reader (Python's icalendar), a clash that
// changes nothing, and hostile files that end with their line and no change.
#include "scheduler/icalendar.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/pc/errors.h"
#include "scheduler/crvap.h"
#include "tests/scheduler/diary.h"

namespace crv {
namespace {

using test::Diary;
// The text holds the part (shown whole when it does not).
::testing::AssertionResult holds(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << part << "\" not in:\n" << text;
}

// The keys are queued before CRVAP starts because the program takes its input from that script
// while it runs. An empty script afterwards proves that each key was consumed; a leftover means a
// dialogue ended sooner than the test supposed. ASSERT_TRUE returns from this helper alone, so the
// calling test carries on after a failure here.
void enter(Diary& d, const std::string& tail, const std::string& keys) {
  d.t.backend.keys(keys);
  CRVAP(tail);
  ASSERT_TRUE(d.t.backend.scriptEmpty()) << d.t.dump();
}

// The file goes beside the directory that stands for drive C, not inside it, so it is named by a
// host path and is no part of the drive's contents.
std::string icsPath(const Diary& d, const std::string& name) {
  return d.drives.root('C') + "/../" + name;
}

// What a run printed on standard output.
std::string printed(const std::function<void()>& run) {
  ::testing::internal::CaptureStdout();
  try {
    run();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    // The capture must be ended on this way out too, since googletest allows one capture of
    // standard output at a time and the next one would abort. The text is dropped and the
    // exception goes on to the caller, so a test that needs the output of a run that throws has to
    // capture it by hand.
    throw;
  }
  return ::testing::internal::GetCapturedStdout();
}

// The days of the current machine's diary: every slot of every indexed day.
std::map<int32_t, std::vector<std::string>> slots() {
  AppointmentFiles files;
  files.OpenAppointmentFiles();
  std::map<int32_t, std::vector<std::string>> out;
  for (const IndexEntry& e : files.index()) {
    DayRecord r;
    files.ReadDayRecord(e.record, r);
    // Blank slots are pushed as well, so a text's place in the vector is its slot number. A day
    // indexed twice would get more than kSlotCount texts and fail a comparison.
    for (int s = 0; s < kSlotCount; ++s) out[e.day].push_back(SlotText(r, s));
  }
  return out;
}

// DTSTAMP carries the time of the export, so two exports of one diary can be compared only with
// those lines removed. Every other line is kept in order, with its carriage return.
std::string withoutStamps(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (!line.starts_with("DTSTAMP:")) out += line + "\n";
  return out;
}

// The path stands between single quotes in a shell command, so it must not contain one itself. The
// exit status is not looked at: a reader that fails gives too little output, and the caller's
// comparison shows it.
std::string runReader(const std::string& path) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import sys, icalendar\n"
      "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
      "for e in cal.walk('VEVENT'):\n"
      "    print(e['UID'], e.decoded('DTSTART').isoformat(), e.decoded('DTEND').isoformat(),"
      " e['SUMMARY'])\" '" +
      path + "'";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "cannot start the reader";
  char buf[4096];
  // A read may return less than a full buffer; only a count of zero ends the loop.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST(ICalendar, RoundTripThroughAnIndependentReader) {
  Diary d;
  // Each entry is an hour, Enter, the text, Enter. The diary runs from 7 a.m. to 6 p.m., so a
  // typed 6 becomes 18:00 and a typed 7 stays 07:00. Byte 84 is the a-umlaut of the PC's code page
  // and must come out as the UTF-8 pair C3 A4; the comma and semicolon need escaping in iCalendar
  // text.
  enter(d, " 2-4-1992", "9\rDentist, Dr. H\x84le; 50%\r12\rLunch\r6\rTrain home\rx\ry");
  enter(d, " 12-31-1999", "7\rBackup before midnight\rx\ry");
  enter(d, " 3-1-1992", "1\r\rx\ry");  // a slot typed blank is no appointment
  const std::string file = icsPath(d, "diary.ics");
  EXPECT_EQ(printed([&] { EXPORTAPP({file}); }),
            "4 appointments of 2 days written to " + file + "\n");
  const std::string text = Diary::get(file);

  // libical's own parser takes it without a complaint and finds it valid.
  icalcomponent* cal = icalparser_parse_string(text.c_str());
  ASSERT_NE(cal, nullptr);
  // A parsed component alone proves little, because libical records bad properties as errors
  // inside the component and goes on parsing.
  EXPECT_EQ(icalcomponent_count_errors(cal), 0);
  EXPECT_EQ(icalrestriction_check(cal), 1) << text;
  EXPECT_EQ(icalcomponent_count_components(cal, ICAL_VEVENT_COMPONENT), 4);
  // The parsed tree belongs to the caller, so it is freed once the last count has been taken.
  icalcomponent_free(cal);

  // The identifier is built from the day and the hour, so a second export names the same
  // appointments alike. Each event lasts one hour, the length of a slot.
  EXPECT_EQ(runReader(file),
            "crvap-19920204-0900@corvelle 1992-02-04T09:00:00 1992-02-04T10:00:00 "
            "Dentist, Dr. H\xC3\xA4le; 50%\n"
            "crvap-19920204-1200@corvelle 1992-02-04T12:00:00 1992-02-04T13:00:00 Lunch\n"
            "crvap-19920204-1800@corvelle 1992-02-04T18:00:00 1992-02-04T19:00:00 Train home\n"
            "crvap-19991231-0700@corvelle 1999-12-31T07:00:00 1999-12-31T08:00:00 "
            "Backup before midnight\n");

  // A second export an hour later differs in its time stamps alone.
  d.t.clock.advance(3600 * 1000);
  const std::string second = icsPath(d, "again.ics");
  printed([&] { EXPORTAPP({second}); });
  EXPECT_NE(Diary::get(second), text);
  EXPECT_EQ(withoutStamps(Diary::get(second)), withoutStamps(text));

  // A range: the first day alone.
  const std::string first = icsPath(d, "first.ics");
  EXPECT_TRUE(holds(printed([&] {
                      // Both ends of the range count, so the same day given twice selects that
                      // day; the year may have four digits or two.
                      EXPORTAPP({first, "2-4-1992", "2-4-92"});
                    }),
                    "3 appointments of 1 day"));

  // Into an empty diary: the same slots, day by day.
  auto before = slots();
  before.erase(DayNumber(3, 1, 1992));  // the blank slot was not exported
  // This second Diary becomes the current machine, and from here on IMPORTAPP and slots() work on
  // it. The slots to compare with therefore had to be read before it was made.
  Diary empty;
  EXPECT_EQ(printed([&] { IMPORTAPP({file}); }),
            "4 appointments from " + file + ", 2 days changed\n");
  EXPECT_EQ(slots(), before);
  // Again: nothing to change, and nothing doubled.
  const std::string app = empty.app();
  EXPECT_TRUE(holds(printed([&] { IMPORTAPP({file}); }), "0 days changed"));
  EXPECT_EQ(empty.app(), app);
}

TEST(ICalendar, ClashChangesNothingAndIsNamedUnlessAppended) {
  Diary d;
  enter(d, " 2-4-1992", "9\rDentist\rx\ry");
  const std::string app = d.app(), ndx = d.ndx();
  const std::string file = icsPath(d, "in.ics");
  // The first event falls on a free day. The second starts at 9:15, which belongs to the 9:00 slot
  // that Dentist already holds. Its BEGIN:VEVENT is the tenth line of the file, and that is the
  // line the message must name.
  Diary::put(file,
             "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
             "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:19920205T100000\r\n"
             "SUMMARY:Free slot\r\nEND:VEVENT\r\n"
             "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:19920204T091500\r\n"
             "SUMMARY:Haircut\r\nEND:VEVENT\r\n"
             "END:VCALENDAR\r\n");
  ::testing::internal::CaptureStdout();
  // The output is captured by hand because printed() would throw it away with the exception. The
  // code starts at 0, so an import that returns normally fails the check for 1.
  int code = 0;
  try {
    IMPORTAPP({file});
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(holds(out,
                    "02-04-1992 9:00 a.m.: \"Dentist\" in the diary, \"Haircut\" in "
                    "line 10"));
  EXPECT_TRUE(holds(out, "Nothing was imported"));
  EXPECT_EQ(d.app(), app) << "not even the day without a clash";
  EXPECT_EQ(d.ndx(), ndx);

  printed([&] { IMPORTAPP({file, "--append"}); });
  auto now = slots();
  // Slots count from 7 a.m., so 9:00 is slot 2 and 10:00 is slot 3. The blank at the end of the
  // expected text shows that nothing follows the joined entry.
  EXPECT_EQ(now[DayNumber(2, 4, 1992)][2].substr(0, 18), "Dentist / Haircut ");
  EXPECT_EQ(now[DayNumber(2, 5, 1992)][3].substr(0, 10), "Free slot ");
}

// What the diary takes and what it leaves out, said line by line; a repeat
// rule of two thousand million repeats is one appointment, read at once.
TEST(ICalendar, LeftOutAndRepeatingEventsAreNoted) {
  const IcsReading r = ReadCalendar(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nDTSTART:19920204T100000\r\nRRULE:FREQ=SECONDLY;COUNT=2000000000\r\n"
      "SUMMARY:Stand-up \xE2\x98\x83 \xC3\xA9t\xC3\xA9\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19920204\r\nSUMMARY:Holiday\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nDTSTART:19920204T200000\r\nSUMMARY:Late\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nDTSTART:18500101T100000\r\nSUMMARY:Old\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nDTSTART:19920204T110000\r\nX-OTHER-APP:kept aside\r\n"
      "SUMMARY:" +
      std::string(60, 'L') + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  ASSERT_EQ(r.appointments.size(), 2u);
  EXPECT_EQ(r.appointments[0].slot, 3);
  // The snowman has no place in the PC's character set and becomes a question mark, while e-acute
  // becomes byte 82.
  EXPECT_EQ(r.appointments[0].text, "Stand-up ? \x82t\x82");
  EXPECT_EQ(r.appointments[1].text, std::string(50, 'L'));
  EXPECT_EQ(r.notes,
            (std::vector<std::string>{
                "line 3: a repeating event: its first day only is taken",
                "line 8: an all-day event has no hour to go in: left out",
                "line 12: 02-04-1992 20:00 is outside the diary's hours (7 a.m. to 6 p.m.): "
                "left out",
                "line 16: not in the diary's years, 1900 to 2500: left out",
                "line 20: the summary is cut to 50 characters"}));
}

TEST(ICalendar, HostileFilesEndWithTheirLineAndChangeNothing) {
  const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  const std::string tail = "END:VCALENDAR\r\n";
  auto event = [](const std::string& start, const std::string& more = "") {
    return "BEGIN:VEVENT\r\nDTSTART:" + start + "\r\n" + more + "SUMMARY:x\r\nEND:VEVENT\r\n";
  };
  std::string flood;
  for (int i = 0; i < 3000; ++i) flood += event("19920204T100000");
  std::string folded = "BEGIN:VEVENT\r\nDTSTART:19920204T100000\r\nSUMMARY:x";
  // Each physical line is only 71 bytes long, but unfolded they make 140,000 characters. The limit
  // must hold for the joined line, which is reported by the line it starts on, 5.
  for (int i = 0; i < 2000; ++i) folded += "\r\n " + std::string(70, 'y');
  folded += "\r\nEND:VEVENT\r\n";
  std::string nested;
  for (int i = 0; i < 50; ++i) nested += "BEGIN:VALARM\r\n";

  struct Case {
    const char* what;
    std::string file;
    const char* message;
  };
  const Case cases[] = {
      {"a huge line", head + "X-JUNK:" + std::string(1 << 20, 'z') + "\r\n" + tail,
       "line 3: a line longer than 65536 bytes"},
      {"a huge folded line", head + folded + tail, "line 5: a line longer than 65536 bytes"},
      {"a file too large", head + std::string(17 << 20, 'a'), "larger than 16 MB"},
      {"no such month", head + event("19921345T100000") + tail,
       "line 4: a start (DTSTART) that is no date and time"},
      {"the 30th of February", head + event("19920230T100000") + tail,
       "line 4: a start (DTSTART) that is no date and time"},
      {"no date at all", head + event("tomorrow") + tail,
       "line 4: Can't parse as DATE-TIME value in DTSTART"},
      {"thousands of events on one day", head + flood + tail,
       "line 403: more than 100 events on 02-04-1992"},
      {"a repeat rule of nonsense",
       head + event("19920204T100000", "RRULE:FREQ=;;;BYDAY=XX\r\n") + tail,
       "line 5: Can't parse as RECUR value in RRULE"},
      {"components nested without end",
       head + "BEGIN:VEVENT\r\nDTSTART:19920204T100000\r\n" + nested,
       "line 11: components nested more than 8 deep"},
      {"an event inside an event", head + "BEGIN:VEVENT\r\n" + event("19920204T100000") + tail,
       "line 4: an event inside VEVENT"},
      {"cut off", head + "BEGIN:VEVENT\r\nDTSTART:19920204T100000\r\n",
       "line 4: the file ends inside VEVENT"},
      {"no start", head + "BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\n" + tail,
       "line 3: an event without a start (DTSTART)"},
      {"a control byte", head + "SUMMARY:a\x1b[2Jb\r\n" + tail,
       "line 3: a control character (byte 1B)"},
      {"not UTF-8", head + event("19920204T100000", "LOCATION:K\xF6ln\r\n") + tail,
       "line 5: text that is not UTF-8"},
      {"no calendar", "BEGIN:VCARD\r\nEND:VCARD\r\n", "line 1: BEGIN:VCARD outside a calendar"},
      {"not iCalendar", "hello world\n", "line 1: not an iCalendar line"},
  };
  Diary d;
  // With one appointment in it the diary has contents to lose, so the comparisons after each
  // import mean something.
  enter(d, " 2-4-1992", "9\rDentist\rx\ry");
  const std::string app = d.app(), ndx = d.ndx();
  const std::string file = icsPath(d, "hostile.ics");
  for (const Case& c : cases) {
    Diary::put(file, c.file);
    try {
      printed([&] { IMPORTAPP({file}); });
      // Reached only when the import did not throw. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << c.what << ": imported";
    } catch (const FatalError& e) {
      EXPECT_TRUE(holds(e.what(), c.message)) << c.what;
      EXPECT_TRUE(holds(e.what(), "nothing was imported")) << c.what;
    }
    // One diary serves all the cases, so checking inside the loop pins a change on the file that
    // caused it.
    EXPECT_EQ(d.app(), app) << c.what;
    EXPECT_EQ(d.ndx(), ndx) << c.what;
  }
}

TEST(ICalendar, DayNumbersBackToDates) {
  // The dates are both ends of the diary's years, a leap day, the last day of a year, and the day
  // after 29 February in 2000, a century year that is a leap year.
  for (auto [m, dd, y] :
       {std::tuple{1, 1, 1900}, {2, 29, 1992}, {12, 31, 1999}, {3, 1, 2000}, {12, 31, 2500}}) {
    // Set to zero each time round, so that a result left from the date before cannot pass for this
    // one.
    int month = 0, day = 0, year = 0;
    ASSERT_TRUE(DayDate(DayNumber(m, dd, y), month, day, year));
    EXPECT_EQ(std::tuple(month, day, year), std::tuple(m, dd, y));
  }
}

}  // namespace
}  // namespace crv
