/*
 * Reads what the user typed after a utility's name and starts the utility. runUtility receives the
 * command tail from the line programs' frame, drops its first character, has parseUtilArgs split
 * the rest, and passes the result to the body with a context built on the session. A body then
 * checks its switches with onlySwitches and reads drives and dates with driveOfWord and
 * parseDosDate, which report bad input through their return value and print nothing.
 */
#include "dosprogs/utilities/console.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/dosnames.h"

namespace crv {

const UtilArgs::Switch* UtilArgs::find(std::string_view name) const {
  for (const Switch& s : switches)
    if (s.name == name) return &s;
  return nullptr;
}

// Compares each switch with whole names of the list, so "SV" does not match "S V". A tail without
// switches passes.
bool UtilArgs::onlySwitches(std::string_view names) const {
  for (const Switch& s : switches) {
    bool known = false;
    size_t pos = 0;
    while (pos < names.size() && !known) {
      size_t end = names.find(' ', pos);
      if (end == std::string_view::npos) end = names.size();
      known = names.substr(pos, end - pos) == s.name;
      pos = end + 1;
    }
    if (!known) return false;
  }
  return true;
}

UtilArgs parseUtilArgs(std::string_view tail) {
  UtilArgs args;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i >= tail.size()) break;
    size_t end = i;
    // The first character may be a slash, and a later one ends the word: "/L:X/S" gives L with
    // value X, then S.
    while (end < tail.size() && tail[end] != ' ' && tail[end] != '\t' &&
           (end == i || tail[end] != '/'))
      ++end;
    std::string word(tail.substr(i, end - i));
    i = end;
    if (word[0] != '/') {
      args.words.push_back(word);
      continue;
    }
    UtilArgs::Switch s;
    std::string body = word.substr(1);
    size_t colon = body.find(':');
    // "/L:" gets an empty value, while "/L" gets none.
    if (colon != std::string::npos) {
      s.value = body.substr(colon + 1);
      body.resize(colon);
    }
    s.name = dosUpper(body);
    args.switches.push_back(s);
  }
  return args;
}

bool parseDosDate(std::string_view text, DosStamp& date) {
  int part[3] = {0, 0, 0};
  int which = 0, digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // Four digits at most also keep the part from overflowing.
      if (++digits > 4) return false;
      part[which] = part[which] * 10 + (c - '0');
    } else if ((c == '-' || c == '/' || c == '.') && digits > 0 && which < 2) {
      ++which;
      digits = 0;
    } else {
      return false;
    }
  }
  if (which != 2 || digits == 0) return false;
  int month = part[0], day = part[1], year = part[2];
  // Two-digit years run from 1980 to 2079: 80 gives 1980, 79 gives 2079.
  if (digits <= 2) year += year < 80 ? 2000 : 1900;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
    return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return false;
  // Seven bits of year, four of month, five of day: 03-15-1991 packs as 11, 3 and 15, or 5743.
  date.date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  date.time = 0;
  return true;
}

int driveOfWord(std::string_view word) {
  if (word.size() != 2 || word[1] != ':') return -1;
  int c = std::toupper(static_cast<unsigned char>(word[0]));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

int runUtility(const char* name, int argc, char** argv, int abortLevel,
               const std::function<int(UtilContext&, const UtilArgs&)>& body) {
  return runLineProgram(
      name, argc, argv, LineStyle::Utility, abortLevel,
      [&](LineSession& s, const std::string& tail) {
        UtilContext ctx{s.dos, s.con, s.clock, &s.settings};
        // The arguments as DOS joins them, no leading blank.
        return body(ctx, parseUtilArgs(std::string_view(tail).substr(tail.empty() ? 0 : 1)));
      });
}

}  // namespace crv
