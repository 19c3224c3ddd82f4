/*
 * Turns diary days into iCalendar text and iCalendar text back into diary slots. On the way in,
 * contentLines checks and unfolds the bytes, checkLayout notes the lines of components and events,
 * and libical then parses the rejoined text; ReadCalendar pairs the k-th parsed event with the
 * k-th noted one, so both walks must keep the same order. MergeAppointments fits the resulting
 * appointments into the days as they stand and reports clashes. EXPORTAPP and IMPORTAPP are the
 * commands around this, and the import merges inside SaveDays, so that its decision and its save
 * fall under one lock.
 */
#include "scheduler/icalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/dos/dos.h"
#include "platform/dos/wholefile.h"
#include "platform/host/options.h"
#include "platform/host/terminal.h"
#include "platform/pc/clock.h"
#include "platform/pc/cp437.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "scheduler/crvap.h"
#include "scheduler/daynum.h"

namespace crv {

namespace {

// SlotText has already turned zero bytes into blanks, so an untouched slot and one typed over with
// blanks both come out empty here.
std::string trimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string utf8Of(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

// DayDate leaves its results alone for a number below 1, which would print as 00-00-0000.
std::string dateOf(int32_t dayNumber) {
  int m = 0, d = 0, y = 0;
  DayDate(dayNumber, m, d, y);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", m, d, y);
  return buf;
}

std::string lineNote(int line, const std::string& text) {
  return "line " + std::to_string(line) + ": " + text;
}

// Freeing a component frees what was added to it, so one owner at the root is enough, also when an
// IcsError unwinds the stack.
struct Freer {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, Freer>;

// The _r form hands over a buffer that the caller must free, so the text is copied out first; a
// null result becomes an empty string.
std::string icalText(icalcomponent* c) {
  char* text = icalcomponent_as_ical_string_r(c);
  std::string out = text ? text : "";
  icalmemory_free_buffer(text);
  return out;
}

}  // namespace

// ---- Out

std::string ExportCalendar(const AppointmentFiles& files, int32_t from, int32_t to,
                           int64_t stampEpoch, int* events, int* days) {
  Component cal(icalcomponent_new_vcalendar());
  icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Corvelle//Scheduler//EN"));
  icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
  // One stamp, taken from the caller, serves all events of the export.
  const icaltimetype stamp = icaltime_from_timet_with_zone(static_cast<time_t>(stampEpoch), 0,
                                                           icaltimezone_get_utc_timezone());
  int eventCount = 0, dayCount = 0;
  for (const IndexEntry& e : files.index()) {
    if (e.day < from || e.day > to) continue;
    DayRecord record;
    files.ReadDayRecord(e.record, record);
    int m = 0, d = 0, y = 0;
    DayDate(e.day, m, d, y);
    // Stays false for a day whose record holds nothing but blanks; such a day is not counted.
    bool any = false;
    for (int s = 0; s < kSlotCount; ++s) {
      const std::string text = trimmedRight(SlotText(record, s));
      if (text.empty()) continue;
      any = true;
      ++eventCount;
      // Only the date and hour are filled in and no zone is set, so the time is written as
      // floating local time: the diary knows no zones.
      icaltimetype start = icaltime_null_time();
      start.year = y;
      start.month = m;
      start.day = d;
      start.hour = s + kFirstHour;
      icaltimetype end = start;
      // The last slot starts at 18 and ends at 19, so the hour cannot run past midnight and the
      // date needs no carry.
      end.hour += 1;
      char uid[64];
      // Built from date and hour, not from the text: 9 a.m. on 4 February 1992 gives
      // 19920204-0900. A slot exported again after an edit keeps its UID, by which a calendar can
      // recognise the event.
      std::snprintf(uid, sizeof uid, "crvap-%04d%02d%02d-%02d00@corvelle", y, m, d, start.hour);
      icalcomponent* event = icalcomponent_new_vevent();
      icalcomponent_add_property(event, icalproperty_new_uid(uid));
      icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
      icalcomponent_add_property(event, icalproperty_new_dtstart(start));
      icalcomponent_add_property(event, icalproperty_new_dtend(end));
      icalcomponent_add_property(event, icalproperty_new_summary(utf8Of(text).c_str()));
      // The calendar owns the event from here on, so it must not be freed separately.
      icalcomponent_add_component(cal.get(), event);
    }
    if (any) ++dayCount;
  }
  // Either count may be left out by passing null.
  if (events) *events = eventCount;
  if (days) *days = dayCount;
  return icalText(cal.get());
}

// ---- In: the lines

namespace {

struct ContentLine {
  int line;          // the physical line it starts on
  std::string text;  // unfolded
};

// The file's content lines, unfolded, with the line each starts on. Every
// byte is looked at here, before the parser sees any: no line beyond the
// limit, no control character, nothing that is not UTF-8.
std::vector<ContentLine> contentLines(std::string_view bytes) {
  // The readers below ask for one byte more than the limit, so an oversized file arrives too long
  // and is refused here instead of being cut unnoticed.
  if (bytes.size() > kIcsMostBytes)
    throw IcsError(0, "the file is larger than " + std::to_string(kIcsMostBytes >> 20) + " MB");
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<ContentLine> lines;
  int number = 0;
  const std::string tooLong = "a line longer than " + std::to_string(kIcsMostLineBytes) + " bytes";
  while (!bytes.empty()) {
    // Blank and continued lines are counted too, so the numbers in messages match what a text
    // editor shows.
    ++number;
    size_t nl = bytes.find('\n');
    // Without a final newline nl is npos and substr takes the whole rest as the last line.
    std::string_view line = bytes.substr(0, nl);
    bytes = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
    // Both CR LF and a bare LF end a line. A CR anywhere else is caught below as a control
    // character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kIcsMostLineBytes) throw IcsError(number, tooLong);
    for (size_t pos = 0; pos < line.size();) {
      const auto b = static_cast<uint8_t>(line[pos]);
      if ((b < 0x20 && b != '\t') || b == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", b);
        throw IcsError(number, std::string("a control character (byte ") + hex + ")");
      }
      char32_t u = 0;
      if (!decodeUtf8(line, pos, u)) throw IcsError(number, "text that is not UTF-8");
    }
    if (line.empty()) continue;
    if (line[0] == ' ' || line[0] == '\t') {
      if (lines.empty()) throw IcsError(number, "a continued line with no line before it");
      std::string& text = lines.back().text;
      // The limit holds for the unfolded text as well, or many short continuations could build a
      // line of any length. The 1 is the leading blank, which is dropped; the error names the line
      // where the text began.
      if (text.size() + line.size() - 1 > kIcsMostLineBytes)
        throw IcsError(lines.back().line, tooLong);
      // Exactly one blank goes: "SUMMARY:Lun" followed by " ch" gives "SUMMARY:Lunch", while a
      // second blank would belong to the text.
      text.append(line.substr(1));
      continue;
    }
    lines.push_back({number, std::string(line)});
  }
  return lines;
}

// Changes ASCII letters alone, so the bytes of UTF-8 characters pass through and the locale plays
// no part.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

struct Split {
  std::string name;   // upper case
  std::string value;  // after the colon
};

// NAME *(;param) : value, the colon being the first one outside quotes.
Split splitLine(const ContentLine& l) {
  // A colon inside a quoted parameter does not end the name part: in
  // DTSTART;TZID="A:B":19920204T090000 the value starts at 1992. A quote left open swallows the
  // colon, and the line is refused at the end.
  const std::string& t = l.text;
  size_t i = 0;
  while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '-')) ++i;
  if (i == 0 || i == t.size() || (t[i] != ';' && t[i] != ':'))
    throw IcsError(l.line, "not an iCalendar line (NAME:value)");
  Split s{upper(std::string_view(t).substr(0, i)), {}};
  bool quoted = false;
  for (; i < t.size(); ++i) {
    if (t[i] == '"') quoted = !quoted;
    if (t[i] == ':' && !quoted) {
      s.value = t.substr(i + 1);
      return s;
    }
  }
  throw IcsError(l.line, "not an iCalendar line (NAME:value)");
}

// Where the file's components begin and end, in the order the parser lists
// them, and the lines of each event's start.
struct Layout {
  struct Part {
    int begin, end;
  };
  std::vector<Part> components;  // every component, depth first
  struct Event {
    int begin;
    int start = 0;  // the DTSTART line
  };
  std::vector<Event> events;
};

// Follows BEGIN and END with a stack of the components still open. Each property must lie inside
// one and each END must name the innermost, so on return every part has both its lines set.
Layout checkLayout(const std::vector<ContentLine>& lines) {
  Layout layout;
  struct Open {
    std::string name;
    size_t index;
  };
  std::vector<Open> open;
  int calendars = 0;
  for (const ContentLine& l : lines) {
    const Split s = splitLine(l);
    if (s.name == "BEGIN") {
      const std::string what = upper(s.value);
      if (open.empty() && what != "VCALENDAR")
        throw IcsError(l.line, "BEGIN:" + what + " outside a calendar (BEGIN:VCALENDAR)");
      if (!open.empty() && what == "VCALENDAR")
        throw IcsError(l.line, "a calendar inside " + open.back().name);
      // open.back() exists here: with nothing open, the first test has let through VCALENDAR
      // alone.
      if (what == "VEVENT" && open.back().name != "VCALENDAR")
        throw IcsError(l.line, "an event inside " + open.back().name);
      // This also bounds the recursion of checkParsed and collectEvents, which go as deep as the
      // components nest.
      if (static_cast<int>(open.size()) >= kIcsMostDepth)
        throw IcsError(l.line,
                       "components nested more than " + std::to_string(kIcsMostDepth) + " deep");
      if (what == "VCALENDAR") ++calendars;
      if (what == "VEVENT") layout.events.push_back({l.line});
      // The position is kept because inner components are appended before this one's END arrives
      // to fill in its last line.
      open.push_back({what, layout.components.size()});
      layout.components.push_back({l.line, 0});
      continue;
    }
    if (open.empty()) throw IcsError(l.line, "text outside the calendar");
    if (s.name == "END") {
      const std::string what = upper(s.value);
      if (what != open.back().name)
        throw IcsError(l.line, "END:" + what + " where END:" + open.back().name + " belongs");
      layout.components[open.back().index].end = l.line;
      open.pop_back();
      continue;
    }
    // A DTSTART directly in the event counts; one in a time zone or an alarm has another component
    // on top of the stack. Events cannot nest, so the last event in the list is the open one.
    if (s.name == "DTSTART" && open.back().name == "VEVENT") {
      if (layout.events.back().start != 0) throw IcsError(l.line, "a second DTSTART in the event");
      layout.events.back().start = l.line;
    }
  }
  // Must come before the next test's use of lines.back(): a file without content lines ends here.
  if (calendars == 0) throw IcsError(0, "no calendar in the file (BEGIN:VCALENDAR)");
  if (!open.empty()) throw IcsError(lines.back().line, "the file ends inside " + open.back().name);
  return layout;
}

// The parser's own complaints, which it leaves in the tree as X-LIC-ERROR
// properties: the first of them, at the line of the text it names when it
// names one, else at its component's first line.
void checkParsed(icalcomponent* c, const Layout& layout, const std::vector<ContentLine>& lines,
                 size_t& index) {
  // libical wraps several top-level components in an XROOT of its own. It has no BEGIN line, so it
  // takes no place in layout.components.
  const bool counted = icalcomponent_isa(c) != ICAL_XROOT_COMPONENT;
  const size_t mine = index;
  // The index is shared by the whole recursion and moves on before the children are visited, the
  // same depth-first order in which checkLayout met the BEGIN lines.
  if (counted) ++index;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
    const char* what = icalproperty_get_xlicerror(p);
    std::string why = what ? what : "a line the parser could not read";
    // A property of a newer standard or another program's own is no damage:
    // a calendar ignores what it does not know.
    if (why.starts_with("Parse error in property name")) continue;
    // 0 means that no line is known; IMPORTAPP then leaves the line number out of its message.
    int line = 0;
    if (counted && mine < layout.components.size()) {
      const Layout::Part part = layout.components[mine];
      line = part.begin;
      // What follows the last ": " is taken as the offending text and looked for among the
      // component's lines. Fewer than three characters would match almost anywhere, so then the
      // component's first line stands.
      const size_t colon = why.rfind(": ");
      const std::string named = colon == std::string::npos ? "" : why.substr(colon + 2);
      if (named.size() >= 3)
        for (const ContentLine& l : lines)
          if (l.line >= part.begin && l.line <= part.end &&
              l.text.find(named) != std::string::npos) {
            line = l.line;
            break;
          }
    }
    throw IcsError(line, why);
  }
  for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
       k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    checkParsed(k, layout, lines, index);
}

// Lists events in file order, the order of layout.events. The pointers belong to the parsed tree
// and are good only as long as its root lives.
void collectEvents(icalcomponent* c, std::vector<icalcomponent*>& events) {
  if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
    events.push_back(c);
    return;
  }
  for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
       k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    collectEvents(k, events);
}

// The summary in code page 437: a character the PC lacks becomes '?', a
// line break or tab a blank; trailing blanks go.
std::string cp437Of(std::string_view utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t u = 0;
    if (!decodeUtf8(utf8, pos, u)) u = '?';
    if (u < 0x20 || u == 0x7F) u = ' ';
    const int b = unicodeToCp437(u);
    // One byte per character, so the length of the result is the number of screen columns;
    // ReadCalendar's cut at kSlotBytes relies on that.
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return trimmedRight(out);
}

}  // namespace

IcsReading ReadCalendar(const std::string& bytes) {
  const std::vector<ContentLine> lines = contentLines(bytes);
  const Layout layout = checkLayout(lines);
  std::string text;
  text.reserve(bytes.size());
  // The parser gets the unfolded lines, so its own idea of line numbers would not fit the file;
  // the numbers in messages come from lines and layout.
  for (const ContentLine& l : lines) text += l.text + "\r\n";

  // With fatal errors on, libical aborts the program at a bad line; off, it goes on and leaves its
  // complaint in the tree for checkParsed.
  icalerror_set_errors_are_fatal(0);
  Component root(icalparser_parse_string(text.c_str()));
  if (!root) throw IcsError(0, "not an iCalendar file");
  size_t index = 0;
  checkParsed(root.get(), layout, lines, index);
  std::vector<icalcomponent*> events;
  collectEvents(root.get(), events);
  // The loop below pairs events by position, so a differing count would put messages on the wrong
  // lines.
  if (events.size() != layout.events.size())
    throw IcsError(0, "the events could not be told apart");

  IcsReading out;
  std::map<int32_t, int> perDay;
  for (size_t k = 0; k < events.size(); ++k) {
    icalcomponent* ev = events[k];
    const Layout::Event where = layout.events[k];
    auto note = [&out, &where](const std::string& text) {
      out.notes.push_back(lineNote(where.begin, text));
    };
    icalproperty* startProp = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
    if (!startProp || where.start == 0)
      throw IcsError(where.begin, "an event without a start (DTSTART)");
    icaltimetype t = icalcomponent_get_dtstart(ev);
    // Only what is no date at all stops the import here. Years up to 9999 pass, and those outside
    // the diary's range are left out further down with a note. Second 60 is allowed as a leap
    // second.
    const bool valid = !icaltime_is_null_time(t) && t.year >= 1 && t.year <= 9999 && t.month >= 1 &&
                       t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.month, t.year) &&
                       t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
                       t.second >= 0 && t.second <= 60;
    if (!valid) throw IcsError(where.start, "a start (DTSTART) that is no date and time");
    if (t.is_date) {
      note("an all-day event has no hour to go in: left out");
      continue;
    }
    // A time with neither zone nor UTC mark keeps these values: it is already local. The branches
    // below replace them where the instant is known, which can also move the event to another day.
    DateTime local{t.year, t.month, t.day, t.hour, t.minute, t.second};
    icalparameter* tzid = icalproperty_get_first_parameter(startProp, ICAL_TZID_PARAMETER);
    if (icaltime_is_utc(t)) {
      local = epochToLocal(static_cast<int64_t>(icaltime_as_timet(t)));
    } else if (tzid && t.zone) {
      local = epochToLocal(
          static_cast<int64_t>(icaltime_as_timet_with_zone(t, const_cast<icaltimezone*>(t.zone))));
    } else if (tzid) {
      const char* name = icalparameter_get_tzid(tzid);
      note(std::string("time zone ") + (name ? name : "") + " unknown: taken as local time");
    }
    // Tested after the conversion, because that may cross a year's end. DayNumber itself accepts
    // years up to 32767, so the bound of 2500 has to be set here.
    const int32_t day = local.year <= 2500 ? DayNumber(local.month, local.day, local.year) : 0;
    if (day == 0) {
      note("not in the diary's years, 1900 to 2500: left out");
      continue;
    }
    // Counted before the hour and the summary are looked at, so events left out for those reasons
    // count as well. Going over the limit refuses the whole file.
    if (++perDay[day] > kIcsMostEventsOnADay)
      throw IcsError(where.begin, "more than " + std::to_string(kIcsMostEventsOnADay) +
                                      " events on " + dateOf(day));
    // The hour alone places an event: 9:45 goes into the 9 a.m. slot, and 18:59 still fits the
    // last one.
    if (local.hour < kFirstHour || local.hour >= kFirstHour + kSlotCount) {
      char at[16];
      std::snprintf(at, sizeof at, "%02d:%02d", local.hour, local.minute);
      note(dateOf(day) + " " + at + " is outside the diary's hours (7 a.m. to 6 p.m.): left out");
      continue;
    }
    // Just a note: the event goes on to be taken at its own start.
    if (icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY) ||
        icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY))
      note("a repeating event: its first day only is taken");
    const char* summary = icalcomponent_get_summary(ev);
    std::string slotText = cp437Of(summary ? summary : "");
    if (slotText.find_first_not_of(' ') == std::string::npos) {
      note("an event without a summary: left out");
      continue;
    }
    if (slotText.size() > static_cast<size_t>(kSlotBytes)) {
      note("the summary is cut to " + std::to_string(kSlotBytes) + " characters");
      // The cut may fall behind a word and leave a blank at the end. It is trimmed again because
      // MergeAppointments compares this text with trimmed slot text.
      slotText = trimmedRight(slotText.substr(0, kSlotBytes));
    }
    out.appointments.push_back({where.begin, day, local.hour - kFirstHour, slotText});
  }
  return out;
}

// Works on copies and changes nothing in the diary; the caller saves the days returned. All
// appointments are gone through even after a clash, so that the user sees every one at once.
std::vector<std::pair<int32_t, DayRecord>> MergeAppointments(
    const AppointmentFiles& now, const std::vector<IcsAppointment>& appointments, bool append,
    std::vector<std::string>& clashes, std::vector<std::string>& notes) {
  struct Day {
    DayRecord before, after;
    std::array<int, kSlotCount> from{};  // the line of the event that filled the slot
  };
  std::map<int32_t, Day> days;
  for (const IcsAppointment& a : appointments) {
    // A day is read from the diary at its first event. Later events build on after, so two events
    // of the file for the same slot meet each other as they would meet an old entry.
    auto [it, fresh] = days.try_emplace(a.day);
    Day& d = it->second;
    if (fresh) {
      if (int32_t record = now.FindRecord(a.day)) now.ReadDayRecord(record, d.before);
      d.after = d.before;
    }
    const std::string has = trimmedRight(SlotText(d.after, a.slot));
    const auto slot = static_cast<size_t>(a.slot);
    if (has.find_first_not_of(' ') == std::string::npos) {
      StoreSlot(d.after, a.slot, a.text);
      d.from[slot] = a.line;
    } else if (has == a.text || (append && (has.ends_with(" / " + a.text) ||
                                            has.find(" / " + a.text + " / ") != std::string::npos ||
                                            has.starts_with(a.text + " / ")))) {
      // Already there, alone or added by an earlier import.
      continue;
    } else if (append) {
      // Two texts of 25 characters make 53 with the separator; StoreSlot keeps the first 50, and
      // the note tells the user.
      std::string joined = has + " / " + a.text;
      if (joined.size() > static_cast<size_t>(kSlotBytes))
        notes.push_back(lineNote(a.line, dateOf(a.day) + " " + SlotHourText(a.slot) +
                                             ": the slot's text is cut to " +
                                             std::to_string(kSlotBytes) + " characters"));
      StoreSlot(d.after, a.slot, joined);
    } else {
      // A 0 in from means that no event filled the slot, so its text came from the diary.
      const std::string held =
          d.from[slot] ? "line " + std::to_string(d.from[slot]) + " of the file" : "the diary";
      clashes.push_back(dateOf(a.day) + " " + SlotHourText(a.slot) + ": \"" + has + "\" in " +
                        held + ", \"" + a.text + "\" in line " + std::to_string(a.line));
    }
  }
  std::vector<std::pair<int32_t, DayRecord>> out;
  // Days whose slots end up byte for byte as they were are dropped, so they are not written again.
  // The map gives the rest in ascending day order.
  for (const auto& [day, d] : days)
    if (d.after.slots != d.before.slots) out.emplace_back(day, d.after);
  return out;
}

// ---- The command line

namespace {

// Printed as the terminal may show it: the diary's code page 437 as UTF-8.
void say(const std::string& cp437Line) {
  std::fputs((reportText(utf8Of(cp437Line)) + "\n").c_str(), stdout);
}

bool sameWord(std::string_view a, std::string_view b) {
  return upper(a) == upper(b);
}

// From a host shell the file is the host's; in the PC screen, a DOS name.
bool dosNames() {
  return onPcScreen();
}

std::string readCalendarFile(const std::string& name) {
  std::string bytes;
  if (dosNames()) {
    int rc = readWholeFile(drives(), name, bytes, openmode::kRead | openmode::kDenyWrite,
                           kIcsMostBytes + 1);
    if (rc != doserr::kOk) throw FatalError(std::string(dosErrorText(rc)) + " - " + name);
    return bytes;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) throw FatalError("cannot read " + name + ": " + std::strerror(errno));
  bytes.resize(kIcsMostBytes + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends in eof and fail, which is the usual case; bad alone marks
  // a read error. gcount then gives the true length.
  if (in.bad()) throw FatalError("cannot read " + name + ": " + std::strerror(errno));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Written beside the old file and put in its place in one step, so that a
// calendar reading it never sees half a file.
void writeCalendarFile(const std::string& name, const std::string& text) {
  if (dosNames()) {
    int rc = saveWholeFile(drives(), name, text);
    if (rc != doserr::kOk) throw FatalError(std::string(dosErrorText(rc)) + " - " + name);
    return;
  }
  // In the same directory as the target, since a rename cannot cross file systems.
  const std::string beside = name + ".crvap-new";
  {
    std::ofstream out(beside, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed by hand so that a failure of the last flush shows in the test below; the destructor
    // would hide it. A failed open shows there too.
    out.close();
    if (!out) {
      // Taken before the remove, which may change errno.
      const std::string why = std::strerror(errno);
      std::error_code ignored;
      std::filesystem::remove(beside, ignored);
      throw FatalError("cannot write " + name + ": " + why);
    }
  }
  std::error_code ec;
  std::filesystem::rename(beside, name, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(beside, ignored);
    throw FatalError("cannot write " + name + ": " + ec.message());
  }
}

int32_t dayOfArgument(const std::string& arg) {
  int month = 0, day = 0, year = 0;
  // The blank makes the argument look like a DOS command tail. As there, an empty argument means
  // today and MM-DD the current year.
  ParseCommandDate(" " + arg, month, day, year);
  if (year == 0) throw FatalError("Not a valid date: " + arg + " (MM-DD-YY, MM-DD-YYYY, MM-DD)");
  return DayNumber(month, day, year);
}

}  // namespace

void EXPORTAPP(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 3)
    throw FatalError("--export wants a file and up to two dates: --export FILE.ics [FROM [TO]]");
  // Without dates the range runs from day 1, 1 January 1900, to the largest number, and so takes
  // in the whole diary.
  const int32_t from = args.size() > 1 ? dayOfArgument(args[1]) : 1;
  const int32_t to = args.size() > 2 ? dayOfArgument(args[2]) : INT32_MAX;
  // Can be true only when both dates were given, so args[2] and args[1] exist for the message.
  if (to < from) throw FatalError("The last day " + args[2] + " is before the first " + args[1]);
  AppointmentFiles files;
  files.OpenAppointmentFiles();
  const Clock& clock = pc().clock;
  int events = 0, days = 0;
  const std::string text = ExportCalendar(
      files, from, to, clock.hostMs() / 1000 + clock.offsetSeconds(), &events, &days);
  // The text is complete by now, so the diary need not stay open while the calendar file is
  // written.
  files.close();
  writeCalendarFile(args[0], text);
  say(std::to_string(events) + (events == 1 ? " appointment" : " appointments") +
      std::string(" of ") + std::to_string(days) + (days == 1 ? " day" : " days") + " written to " +
      args[0]);
}

void IMPORTAPP(const std::vector<std::string>& args) {
  std::vector<std::string> names;
  bool append = false;
  for (const std::string& a : args) {
    if (sameWord(a, "--append"))
      append = true;
    else
      names.push_back(a);
  }
  if (names.size() != 1) throw FatalError("--import wants one file: --import FILE.ics [--append]");
  const std::string& name = names[0];
  // The calendar is read and checked in full before the diary is opened; a damaged one ends the
  // command with the diary untouched.
  const std::string bytes = readCalendarFile(name);
  IcsReading reading;
  try {
    reading = ReadCalendar(bytes);
  } catch (const IcsError& e) {
    const std::string where = e.line > 0 ? ", line " + std::to_string(e.line) : "";
    throw FatalError(name + where + ": " + e.what() + "; nothing was imported");
  }
  std::vector<std::string> clashes, notes = reading.notes;
  int events = 0, days = 0;
  AppointmentFiles files;
  files.OpenAppointmentFiles();
  // Decided under the save's lock, against the diary as it is then.
  const bool saved = files.SaveDays(
      [&](const AppointmentFiles& now, std::vector<std::pair<int32_t, DayRecord>>& changed) {
        changed = MergeAppointments(now, reading.appointments, append, clashes, notes);
        days = static_cast<int>(changed.size());
        events = static_cast<int>(reading.appointments.size());
        // False makes SaveDays save nothing, so a single clash holds back the days without one
        // too.
        return clashes.empty();
      });
  for (const std::string& n : notes) say(name + ", " + n);
  if (!saved) {
    for (const std::string& c : clashes) say(c);
    say("Nothing was imported: these slots hold other texts (--append adds the file's after "
        "them).");
    std::fflush(stdout);
    throw ProgramExit{1};
  }
  // Counts the appointments read, including those the diary already held, so a second import of
  // the same file can report 5 appointments and 0 days changed.
  say(std::to_string(events) + (events == 1 ? " appointment" : " appointments") +
      std::string(" from ") + name + ", " + std::to_string(days) + (days == 1 ? " day" : " days") +
      " changed");
}

}  // namespace crv
