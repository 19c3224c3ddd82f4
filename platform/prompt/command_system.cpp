// The internal commands about the machine rather than files: DATE and TIME
// on the DOS clock (the one the desktop's Date Set and Time Set move), VOL,
// PROMPT, BREAK, VERIFY, and the table of every internal command with HELP.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/pc/machine.h"
#include "platform/prompt/command_impl.h"
#include "platform/prompt/lineedit.h"

namespace crv::cmd {

namespace {

// Turns typed dates and times into values for the DOS clock, formats the clock's values as text,
// and maps command words to the procedures that carry them out. DATE and TIME share one
// ask-and-retry loop: it hands the text to a parser, and the parsed numbers then go to the
// machine's clock, which may still refuse them. BREAK and VERIFY share a helper that shows or
// changes a flag in the Context, where it outlives the command. Dispatch and HELP walk the same
// table, so a row added there makes a command both runnable and documented.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Goes through the count of days since the epoch, so the calendar arithmetic is the library's. The
// result runs from 0 for Sunday to 6 for Saturday, which is the order kWeekdays must keep:
// 02-04-1992 gives 2, "Tue".
int weekdayOf(const DateTime& t) {
  namespace c = std::chrono;
  c::year_month_day ymd{c::year{t.year}, c::month{static_cast<unsigned>(t.month)},
                        c::day{static_cast<unsigned>(t.day)}};
  return static_cast<int>(c::weekday{c::sys_days{ymd}}.c_encoding());
}

// Up to `max` numbers separated by one of `seps`; false when anything else
// is in the text (a trailing part stays in `rest`).
bool numbers(const std::string& text, const char* seps, size_t max, std::vector<int>& out,
             std::string& rest) {
  out.clear();
  size_t i = 0;
  while (i < text.size() && out.size() < max) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int v = 0;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // Four digits at most keeps v at 9999 or less, so it cannot overflow however long the typed
      // number is. Leading zeros count too: "00005" is refused.
      if (++digits > 4) return false;
      v = v * 10 + (text[i++] - '0');
    }
    out.push_back(v);
    // A separator is consumed only while another number may still follow; after the last allowed
    // one it stays in rest for the caller to judge. "9:30p" gives 9 and 30 with "p" in rest.
    if (i < text.size() && std::strchr(seps, text[i]) && out.size() < max) {
      ++i;
      // A separator promises another number, so "9:" fails here and "9:x" fails at the digit test
      // of the next round.
      if (i == text.size()) return false;
    } else {
      break;
    }
  }
  rest = text.substr(i);
  return !out.empty();
}

}  // namespace

bool parseDosDate(const std::string& text, int& month, int& day, int& year) {
  std::vector<int> n;
  std::string rest;
  // All three numbers are required and nothing may follow them, so n[0] to n[2] exist below. The
  // output parameters may already be changed when a later check returns false; callers must use
  // them only on true.
  if (!numbers(text, "-/.", 3, n, rest) || n.size() != 3 || !rest.empty()) return false;
  month = n[0];
  day = n[1];
  year = n[2];
  // Two-digit years fall in 1980 to 2079: 92 becomes 1992 and 79 becomes 2079. Values from 100 to
  // 1979 pass through unchanged and are refused by the range check.
  if (year < 80)
    year += 2000;
  else if (year < 100)
    year += 1900;
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  using namespace std::chrono;
  // The month must be in range before this, since the library gives no defined last day for an
  // invalid one. Leap years come out right: 2-29-1992 is accepted, 2-29-1993 is not.
  unsigned last = static_cast<unsigned>(
      year_month_day_last{std::chrono::year{year} /
                          std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last}
          .day());
  return static_cast<unsigned>(day) <= last;
}

bool parseDosTime(const std::string& text, int& hour, int& minute, int& second) {
  std::vector<int> n;
  std::string rest;
  if (!numbers(text, ":.", 4, n, rest)) return false;
  // Trimming lets a blank stand before the suffix, so "9:30 p" reads the same as "9:30p".
  std::string suffix = dosUpper(trimLeft(rest));
  if (!suffix.empty() && suffix != "A" && suffix != "P" && suffix != "AM" && suffix != "PM")
    return false;
  // A true result from numbers() means at least one number, so n[0] exists; the parts left out
  // count as zero, and "9" is 9:00:00.
  hour = n[0];
  minute = n.size() > 1 ? n[1] : 0;
  second = n.size() > 2 ? n[2] : 0;
  int hundredths = n.size() > 3 ? n[3] : 0;
  if (!suffix.empty()) {
    // With a suffix the hour is on the 12-hour clock: 9p becomes 21, 12a becomes 0, 12p stays 12,
    // and 0a or 13p is refused.
    if (hour < 1 || hour > 12) return false;
    if (suffix[0] == 'P' && hour < 12) hour += 12;
    if (suffix[0] == 'A' && hour == 12) hour = 0;
  }
  // No test for negative values is needed, as numbers() reads digits alone. Hundredths are checked
  // but not handed back.
  return hour <= 23 && minute <= 59 && second <= 59 && hundredths <= 99;
}

std::string dosDateText(const DateTime& t) {
  char b[32];
  std::snprintf(b, sizeof b, "%s %02d-%02d-%04d", kWeekdays[weekdayOf(t)], t.month, t.day, t.year);
  return b;
}

std::string dosTimeText(const DateTime& t, int hundredths) {
  char b[32];
  // Hours 0 and 12 both show as 12, told apart by the letter: 0 gives "12:00:00.00a" and 13 gives
  // " 1:00:00.00p".
  int h = t.hour % 12 == 0 ? 12 : t.hour % 12;
  std::snprintf(b, sizeof b, "%2d:%02d:%02d.%02d%c", h, t.minute, t.second, hundredths,
                t.hour < 12 ? 'a' : 'p');
  return b;
}

namespace {

// DATE and TIME: show the clock, then take a new value from the tail or
// from the keyboard until it is valid or the answer is empty.
void setClockValue(const std::string& tail, Output& out, const std::string& shown, const char* ask,
                   const char* invalid, bool (*apply)(const std::string&)) {
  std::string value = trimLeft(tail);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  // The current value is shown only when the command came without one; "DATE 2-4-92" goes straight
  // to setting it.
  if (value.empty()) out.line(shown);
  for (;;) {
    if (!value.empty()) {
      // A refused value, whether from the tail or the keyboard, falls through to the question, so
      // a bad tail turns the command into a dialogue.
      if (apply(value)) return;
      out.line(invalid);
    }
    out.write(ask);
    // When no line is read, or a blank one, the command ends with the clock as it was.
    if (!readBufferedLine(value)) return;
    if (value.find_first_not_of(" \t") == std::string::npos) return;
    value = trimLeft(value);
  }
}

int hundredthsNow() {
  // The part of the host's milliseconds below a second, cut to hundredths: 987 gives 98, so the
  // value fits the two digits of dosTimeText.
  return static_cast<int>(pc().clock.hostMs() % 1000 / 10);
}

}  // namespace

void dateCommand(Context&, const std::string& tail, Output& out) {
  setClockValue(tail, out, "Current date is " + dosDateText(pc().clock.now()),
                "Enter new date (mm-dd-yy): ", "Invalid date", [](const std::string& v) {
                  // The lambda captures nothing, which lets it convert to the plain function
                  // pointer setClockValue takes. The clock is set only after parsing succeeds, and
                  // its own refusal also counts as an invalid date.
                  int m = 0, d = 0, y = 0;
                  return parseDosDate(v, m, d, y) && pc().clock.setDate(m, d, y);
                });
}

void timeCommand(Context&, const std::string& tail, Output& out) {
  setClockValue(tail, out, "Current time is " + dosTimeText(pc().clock.now(), hundredthsNow()),
                "Enter new time: ", "Invalid time", [](const std::string& v) {
                  int h = 0, m = 0, s = 0;
                  return parseDosTime(v, h, m, s) && pc().clock.setTime(h, m, s);
                });
}

void volCommand(Context&, const std::string& tail, Output& out) {
  auto args = splitArguments(tail);
  auto n = names(args);
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  int drive = n.empty() ? dos().currentDrive() : driveOf(n[0]);
  // Only a letter and colon will do: "A:" passes, "A:\" is refused. The drive number worked out
  // above is not used when this check fails.
  if (!n.empty() && (n[0].size() != 2 || n[0][1] != ':'))
    return out.line("Invalid parameter - " + n[0]);
  // Validity comes before readiness, so a letter without a drive and a drive that is not ready get
  // different messages.
  if (!dos().driveValid(drive)) return out.line(kInvalidDriveText);
  if (!dos().driveReady(drive))
    return out.line(criticalText(doserr::kDriveNotReady, n.empty() ? "" : n[0], false));
  const Drive* d = dos().drive(drive);
  out.line();
  if (d && !d->label.empty())
    out.line(std::string(" Volume in drive ") + d->letter + " is " + d->label);
  else
    out.line(std::string(" Volume in drive ") + static_cast<char>('A' + drive) + " has no label");
}

void promptCommand(Context& ctx, const std::string& tail, Output&) {
  // PROMPT alone gives DOS's plain prompt back.
  std::string t = trimLeft(tail);
  // The command word ends at "=", so "PROMPT=$P$G" arrives here with the tail "=$P$G". One "=" is
  // dropped, and blanks on both sides of it.
  if (!t.empty() && t[0] == '=') t = trimLeft(t.substr(1));
  // An empty text removes the variable instead of storing an empty one.
  ctx.env.set("PROMPT", t);
}

namespace {

// BREAK and VERIFY: show the switch, or set it from ON / OFF.
void onOffCommand(const char* name, bool& value, const std::string& tail, Output& out) {
  // names() drops the switches, so a tail holding nothing but switches shows the state as an empty
  // one does.
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line(std::string(name) + (value ? " is on" : " is off"));
  std::string u = dosUpper(n[0]);
  if (n.size() > 1 || (u != "ON" && u != "OFF")) return out.line("Must specify ON or OFF");
  // value refers to the caller's field in the Context, and it is written only once the word has
  // proved to be ON or OFF.
  value = u == "ON";
}

}  // namespace

void breakCommand(Context& ctx, const std::string& tail, Output& out) {
  onOffCommand("BREAK", ctx.breakOn, tail, out);
}

void verifyCommand(Context& ctx, const std::string& tail, Output& out) {
  onOffCommand("VERIFY", ctx.verifyOn, tail, out);
}

// The history is this interpreter's own, so DOSKEY is one of its commands:
// always loaded, /HISTORY lists the lines, /REINSTALL starts afresh.
void doskeyCommand(Context&, const std::string& tail, Output& out) {
  // Switches act in the order typed, and "/H/REINSTALL" splits in two: it lists the lines and then
  // clears them. An invalid one stops the loop, but what came before it has already taken effect.
  for (const std::string& a : splitArguments(tail)) {
    std::string u = dosUpper(a);
    if (u == "/H" || u == "/HISTORY") {
      for (const std::string& line : sessionHistory().lines()) out.line(line);
    } else if (u == "/REINSTALL") {
      sessionHistory().clear();
      out.line("DOSKEY installed.");
    } else {
      return out.line("Invalid switch - " + a);
    }
  }
}

namespace {

// Names must be upper case, because lookup compares them exactly. A second name for a command,
// such as CHDIR for CD, needs its own row with the same procedure. HELP prints the rows in this
// order, so new ones belong in their alphabetical place.
constexpr InternalCommand kCommands[] = {
    {"BREAK", breakCommand, "Sets or shows extended Ctrl+C checking."},
    {"CALL", callCommand, "Runs a batch file from another one and comes back."},
    {"CD", cdCommand, "Shows or changes the current directory."},
    {"CHDIR", cdCommand, "Shows or changes the current directory."},
    {"CLS", clsCommand, "Clears the screen."},
    {"COPY", copyCommand, "Copies or joins files."},
    {"DATE", dateCommand, "Shows or sets the date."},
    {"DEL", delCommand, "Deletes files."},
    {"DIR", dirCommand, "Lists the files of a directory (/P /W /S /B /A /O)."},
    {"DOSKEY", doskeyCommand, "Shows (/HISTORY) or clears (/REINSTALL) the command history."},
    {"ECHO", echoCommand, "Shows a message, or turns command echo on or off."},
    {"ERASE", delCommand, "Deletes files."},
    {"EXIT", exitCommand, "Leaves the command interpreter."},
    {"FOR", forCommand, "Runs a command for each file of a set."},
    {"GOTO", gotoCommand, "Goes on at a label of a batch file."},
    {"HELP", helpCommand, "Lists the commands."},
    {"IF", ifCommand, "Runs a command when a condition holds (ERRORLEVEL, EXIST, ==)."},
    {"MD", mdCommand, "Makes a directory."},
    {"MKDIR", mdCommand, "Makes a directory."},
    {"PATH", pathCommand, "Shows or sets the search path for programs."},
    {"PAUSE", pauseCommand, "Waits for a key in a batch file."},
    {"PROMPT", promptCommand, "Sets the prompt ($P $G $N $D $T $V $_ $$ ...)."},
    {"RD", rdCommand, "Removes an empty directory."},
    {"REM", remCommand, "A remark in a batch file."},
    {"REN", renCommand, "Renames files."},
    {"RENAME", renCommand, "Renames files."},
    {"RMDIR", rdCommand, "Removes an empty directory."},
    {"SET", setCommand, "Shows, sets or removes environment variables."},
    {"SHIFT", shiftCommand, "Shifts the parameters of a batch file."},
    {"TIME", timeCommand, "Shows or sets the time."},
    {"TYPE", typeCommand, "Shows the contents of a text file."},
    {"VER", verCommand, "Shows the DOS version."},
    {"VERIFY", verifyCommand, "Sets or shows verification of written files."},
    {"VOL", volCommand, "Shows the volume label of a drive."},
};

// What HELP lists besides the internal commands: the programs of our DOS
// (doscmd/ and the disk utilities of dosutil/).
constexpr const char* kExternalHelp[][2] = {
    {"ATTRIB", "Shows or changes file attributes (+R -R +A -A +S -S +H -H, /S)."},
    {"BACKUP", "Backs up files to diskettes."},
    {"CHKDSK", "Checks a disk and reports on it."},
    {"DELTREE", "Deletes a directory and everything in it (/Y)."},
    {"DISKCOPY", "Copies one diskette onto another."},
    {"FC", "Compares two files, as text or with /B byte by byte."},
    {"FIND", "Searches files for a text (/V /C /N /I)."},
    {"MEM", "Shows the memory of the machine."},
    {"MORE", "Shows its input one screen at a time."},
    {"MOVE", "Moves files, or renames a file or directory (/Y)."},
    {"RESTORE", "Restores files that BACKUP saved."},
    {"SCAN", "Scans drives for viruses."},
    {"SORT", "Sorts its input (/R /+n)."},
    {"TREE", "Shows the directory tree of a drive (/F /A)."},
    {"XCOPY", "Copies files and directory trees (/S /E /P /V /D /A /M)."},
};

}  // namespace

std::span<const InternalCommand> internalCommands() {
  // The span points into the constant table, which lasts as long as the program, so callers may
  // keep it.
  return kCommands;
}

bool runInternal(Context& ctx, const std::string& w, const std::string& tail, Output& out) {
  for (const InternalCommand& c : kCommands) {
    // The word must already be in upper case. True means that the command was found and ran, not
    // that it succeeded: a command that printed an error returns true as well.
    if (w != c.name) continue;
    c.run(ctx, tail, out);
    return true;
  }
  return false;
}

void helpCommand(Context&, const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  std::string want = n.empty() ? "" : dosUpper(n[0]);
  // The whole list is longer than a screen: it stops at each screenful.
  PagedLines lines(out, true);
  auto row = [&](const char* name, const char* text) {
    char b[128];
    // The name column is nine wide, which leaves a blank after the longest name, DISKCOPY with
    // eight letters. A row longer than the buffer would be cut, not overrun it.
    std::snprintf(b, sizeof b, "%-9s%s", name, text);
    lines.line(b);
  };
  bool found = false;
  for (const InternalCommand& c : kCommands)
    if (want.empty() || want == c.name) {
      row(c.name, c.help);
      found = true;
    }
  // The external programs follow as a second list, so the full HELP shows two alphabetical runs,
  // not one merged list.
  for (auto& e : kExternalHelp)
    if (want.empty() || want == e[0]) {
      row(e[0], e[1]);
      found = true;
    }
  // This can happen only when a name was given, since an empty want matches every row.
  if (!found) out.line("Help not available for this command - " + want);
}

}  // namespace crv::cmd
