/*
 * Walks a DOS directory search, turns its records into table rows, and reads or changes file
 * attributes through drives(). READDIR starts with FINDFIRST, tests the record's attribute byte
 * against the filter, has DIRENTRY decode a match and steps on with FINDNEXT until the search
 * fails or the table is full. The record string ties these calls together: FINDNEXT continues from
 * it alone, so the same string has to go from call to call.
 */
#include "util/readdir.h"

#include <cstdio>

#include "platform/dos/dos.h"
#include "platform/dos/dosnames.h"
#include "platform/pc/machine.h"
#include "util/drives.h"

namespace crv {
namespace {

// Reads a little-endian 16-bit field; the uint8_t casts keep a byte of 0x80 or more from being
// sign-extended. at + 1 must lie inside the record.
uint16_t word(const std::string& r, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(r[at]) | static_cast<uint8_t>(r[at + 1]) << 8);
}

std::string unpadded83(const std::string& s) {
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Whether the filter's letters select an entry of these attributes.
bool selected(int a, const std::string& filter) {
  static constexpr struct {
    int bit;
    char letter;
  } kLetters[] = {{0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x08, 'V'}, {0x10, 'D'}, {0x20, 'A'}};
  auto has = [&](char c) { return filter.find(c) != std::string::npos; };
  // An attribute byte of 0 has no bit for the loop to match, so only N selects it. Otherwise one
  // matching letter is enough: 0x21 passes on A alone.
  if (a == 0 && has('N')) return true;
  for (auto& l : kLetters)
    if ((a & l.bit) && has(l.letter)) return true;
  return false;
}

// Which kinds of entry the filter selects whatever their other attributes
// (a file has no bits but R, H, S and A; a directory D with H, S or A).
Dos::Tallies talliesFor(const std::string& filter) {
  auto has = [&](char c) { return filter.find(c) != std::string::npos; };
  auto tally = [](bool always, bool never) {
    return always ? Dos::Tally::Count : never ? Dos::Tally::Skip : Dos::Tally::Ask;
  };
  bool anyFileLetter = has('N') || has('R') || has('H') || has('S') || has('A');
  // A file may carry no attribute or a mixture, so only the five letters together make the answer
  // certain without looking; with just some of them the tally is Ask.
  bool everyFile = has('N') && has('R') && has('H') && has('S') && has('A');
  Dos::Tallies t;
  t.files = tally(everyFile, !anyFileLetter);
  t.dirs = tally(has('D'), !has('D') && !has('H') && !has('S') && !has('A') && !has('R'));
  t.label = tally(has('V'), !has('V'));
  return t;
}

}  // namespace

std::string attrText(int attr) {
  static constexpr char kLetters[] = "RHSVDA";
  std::string t(6, '_');
  for (int i = 0; i < 6; ++i)
    if (attr & (1 << i)) t[static_cast<size_t>(i)] = kLetters[i];
  return t;
}

void DIRENTRY(const std::string& record, DirEntry& entry) {
  if (record.size() < kSearchRecordSize) return;
  entry.attr = static_cast<uint8_t>(record[21]);
  uint16_t t = word(record, 22);
  // Seconds are stored in steps of two: 0xA8B0 is hour 21, minute 5 and 16 * 2 seconds, shown as "
  // 9:05:32pm".
  int seconds = (t & 31) * 2, minutes = (t / 32) & 63, hours = (t / 2048) & 31;
  const char* suffix = "am";
  if (hours > 11) {
    hours -= 12;
    suffix = "pm";
  }
  // Has to follow the subtraction, so that midnight (0) and noon (12 - 12) both read as 12.
  if (hours == 0) hours = 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d:%02d:%02d%s", hours, minutes, seconds, suffix);
  entry.time = buf;
  uint16_t d = word(record, 24);
  // 0x1825 gives day 5, month 1 and year 1980 + 12, shown as " 1-05-1992".
  int day = d & 31, month = (d / 32) & 15, year = 1980 + ((d / 512) & 127);
  std::snprintf(buf, sizeof buf, "%2d-%02d-%04d", month, day, year);
  entry.date = buf;
  entry.size = drives().foundSize(record);
  size_t end = record.find('\0', 30);
  entry.name = pad(record.substr(30, (end == std::string::npos ? record.size() : end) - 30), 12);
}

void FINDFIRST(const std::string& spec, std::string& record, int& failed, int attrMask) {
  record.assign(kSearchRecordSize, '\0');
  failed = drives().findFirst(spec, static_cast<uint8_t>(attrMask), record) == doserr::kOk ? 0 : 1;
}

void FINDNEXT(const std::string&, std::string& record, int& failed, int) {
  if (record.size() != kSearchRecordSize) {
    failed = 2;
    return;
  }
  failed = drives().findNext(record) == doserr::kOk ? 0 : 1;
}

void READDIR(std::string& spec, DirTable& entries, const std::string& filter, int& count) {
  count = 0;
  if (spec.empty()) {
    std::string cur;
    CURDIR(cur);
    // A length of 3 is taken for a root such as C:\, which already ends in the backslash that
    // other paths need added.
    spec = cur.size() == 3 ? cur + "*.*" : cur + "\\*.*";
  }
  const int lastRow = static_cast<int>(entries.size()) - 1;
  if (lastRow >= 1) entries[1][kDirName].clear();  // a table used before ends at once
  std::string record;
  int failed = 0;
  // 63 sets the six attribute bits, so hidden, system, label and directory entries are asked for
  // too and the filter decides.
  FINDFIRST(spec, record, failed, 63);
  while (!failed) {
    int a = static_cast<uint8_t>(record[21]);
    if (selected(a, filter)) {
      ++count;
      if (count <= lastRow) {
        DirEntry e;
        DIRENTRY(record, e);
        auto& row = entries[static_cast<size_t>(count)];
        row[kDirName] = e.name;
        row[kDirDate] = e.date;
        row[kDirTime] = e.time;
        // Sizes are shown unsigned: a file of 2 GB or more is no negative size.
        row[kDirSize] = " " + std::to_string(e.size);
        row[kDirAttr] = attrText(e.attr);
        row[kDirLong].clear();
        if (const std::string host = drives().foundHostPath(record); !host.empty()) {
          std::string shown = hostToCp437(host.substr(host.rfind('/') + 1));
          // Compared without the padding, else a plain 8.3 name shorter than 12 characters would
          // look different.
          if (shown != unpadded83(e.name)) row[kDirLong] = std::move(shown);
        }
        // The empty name marking the end moves down with the entries; a full table has no such
        // row, so readers must also stop at its size.
        if (count < lastRow) entries[static_cast<size_t>(count) + 1][kDirName].clear();
      }
    }
    if (count >= lastRow) {
      // The table is full: the rest is only counted, and an entry's details
      // (status, attributes) are read only where the filter needs them to
      // tell whether it is selected.
      int more = 0;
      drives().countRest(
          record, talliesFor(filter), [&](uint8_t a) { return selected(a, filter); }, more);
      count += more;
      break;
    }
    FINDNEXT(spec, record, failed, 63);
  }
}

void FILEEXIST(const std::string& name, int& exists) {
  exists = 0;
  if (name.empty()) return;
  std::string record;
  int failed = 1;
  // With mask 63 a directory or volume label counts as existing too, and so does a wildcard
  // pattern that matches something.
  FINDFIRST(name, record, failed, 63);
  exists = failed ? 0 : 1;
}

void GETATTR(const std::string& name, std::string& attrs, int& ok) {
  uint8_t a = 0;
  if (drives().getAttributes(name, a) != doserr::kOk) {
    attrs.clear();
    ok = 0;
    return;
  }
  attrs = attrText(a);
  ok = 1;
}

void SETATTR(const std::string& name, const std::string& wanted, int& ok) {
  std::string current;
  GETATTR(name, current, ok);
  if (!ok) return;
  if (current.find_first_of("DV") != std::string::npos) {
    ok = 0;
    return;
  }
  // The four bits are replaced, not added to: "RA" gives 0x21 and clears H and S. Other characters
  // are ignored, so text from GETATTR can be handed back.
  int a = 0;
  for (char c : wanted) {
    if (c == 'R') a |= 0x01;
    if (c == 'H') a |= 0x02;
    if (c == 'S') a |= 0x04;
    if (c == 'A') a |= 0x20;
  }
  ok = drives().setAttributes(name, static_cast<uint8_t>(a)) == doserr::kOk ? 1 : 0;
}

}  // namespace crv
