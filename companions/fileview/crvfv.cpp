/*
 * Shows one file full screen, as text or as hex, and runs the input loop around it. Each pass
 * draws from the current position and then waits; the input's handler moves that position or
 * changes a view flag. Text view is placed by a line's start offset, a wrapped row within that
 * line and a line number that may be unknown, while hex view keeps an offset of its own. Drawing
 * also records how far the screen reached, which the scroll bar, the percentage and the search use
 * afterwards, so the content is drawn before the bar and the status line.
 */
#include "companions/fileview/crvfv.h"

#include <algorithm>
#include <cstdio>

#include "companions/fileview/filepages.h"
#include "companions/fileview/search.h"
#include "companions/fileview/textrows.h"
#include "kit/dialog.h"
#include "kit/mouse.h"
#include "platform/pc/cp437.h"
#include "platform/pc/machine.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kRows = kWorkBottom - kWorkTop;  // rows 2 to 23; row 24 is the status line
constexpr int kStatusRow = kWorkBottom;
constexpr int kBarCol = 80;  // the scroll bar
constexpr int kTextAttr = 0x1E, kNumberAttr = 0x13, kMatchAttr = 0x30, kStatusAttr = 0x3F;
constexpr int kHexOffsetAttr = 0x1B;
constexpr uint64_t kSampleSize = 64 * 1024;
constexpr uint64_t kCountPerPass = 8 << 20;  // line counting between two looks at the input
constexpr int kRefreshMs = 1000;             // how often a shown file is looked at again
constexpr int kWheelRows = 3;

constexpr const char* kKeys =
    "F1 Help  H Hex  W Wrap  L Lines  F Find  N Next  P Prev  C Case  G Goto  Esc";

// Unpacks the DOS words: the day is in bits 0-4, the month in 5-8 and the years since 1980 above
// them. 0x5A21 gives 45, 1 and 1, shown as 01-01-2025 with the month first.
std::string stampText(DosStamp st) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %2d:%02d", (st.date >> 5) & 15, st.date & 31,
                1980 + (st.date >> 9), st.time >> 11, (st.time >> 5) & 63);
  return buf;
}

class Viewer {
 public:
  // The view is chosen once from the first 64 KB, and a file taken for binary is not tested for
  // UTF-8. The file is held by reference, so it must be open already and outlive the viewer.
  Viewer(FilePages& f, std::string name) : f_(f), name_(std::move(name)) {
    std::string sample = f_.read(0, kSampleSize);
    hex_ = looksBinary(sample);
    utf8_ = !hex_ && looksUtf8(sample, true);
    index_.reset();
  }

  void run();

 private:
  // 79 columns, or 71 when eight go to the line numbers; column 80 belongs to the scroll bar.
  int width() const { return kBarCol - 1 - (numbers_ ? 8 : 0); }
  std::vector<Glyph> glyphs(uint64_t s) { return layoutLine(f_, s, lineEnd(f_, s), utf8_); }
  int lineRows(uint64_t s) { return wrap_ ? rowsOf(glyphs(s), width()) : 1; }

  void draw();
  void drawText();
  void drawHex();
  void drawStatus();
  void drawBar();
  bool highlighted(uint64_t offset) const;
  void collectMatches(uint64_t begin, uint64_t end);

  // True when the rows from the top reach the end of the file.
  bool endShown();
  void down(int rows);
  void up(int rows);
  void toStart();
  void toEnd();
  // Bring bytes into view: their line at the top (or, with stayIfShown,
  // where they are when they are on the screen already).
  void show(uint64_t offset, size_t length, bool stayIfShown = false);
  void toggleHex();
  void find();
  void again(bool forwards);
  void goTo();
  void click(int row, int col);
  void fileChanged();
  uint64_t position() const { return hex_ ? hexTop_ : top_; }
  // The number of the line starting at an offset: counted at once when the
  // count is near it, else 0 until the background count gets there.
  uint64_t lineNumber(uint64_t offset) {
    // The first test guards the unsigned subtraction, which would wrap for an offset already
    // counted. At most 8 MiB are counted here, so a far jump does not hold up the screen.
    if (offset > index_.counted() && offset - index_.counted() <= kCountPerPass)
      index_.advance(f_, offset - index_.counted());
    return index_.lineAt(f_, offset);
  }

  FilePages& f_;
  std::string name_;
  LineIndex index_;
  bool hex_ = false, utf8_ = false, wrap_ = false, numbers_ = false;
  // Text view: the first line shown, its row when wrapped, its number (0:
  // not yet known) and the first column shown.
  uint64_t top_ = 0;
  // Counts rows of width() glyphs, so it stays 0 without wrapping and is reset when the width or
  // the wrapping changes.
  int topRow_ = 0;
  uint64_t topLine_ = 1;
  int hscroll_ = 0;
  int longest_ = 0;          // the longest line drawn, for End
  bool bottomAtEnd_ = true;  // the last draw showed the end of the file
  // Kept a multiple of 16 wherever it is set, so that up() arrives exactly at 0 and cannot wrap
  // below it.
  uint64_t hexTop_ = 0;
  uint64_t shownEnd_ = 0;  // the offset after the last whole line (or byte) drawn
  Needle needle_{"", true};
  // Where N and P go on from; without a match they start at the position on the screen.
  uint64_t match_ = kNotFound;
  // Start offsets in ascending order, as the binary search in highlighted() needs.
  std::vector<uint64_t> shownMatches_;
  std::string note_;  // a message for the status line, until the next key
};

void Viewer::run() {
  Machine& m = pc();
  m.console.showCursor(false);
  drawKeyLine(kKeys);
  int64_t nextRefresh = nowMs() + kRefreshMs;
  for (;;) {
    draw();
    // Line numbers are counted while nothing else is asked for.
    bool counting = !hex_ && topLine_ == 0 && index_.counted() < f_.size();
    // While lines are still to be counted the time given is now, so that a pass without input
    // counts another 8 MiB; otherwise the wait lasts until the next look at the file.
    Input in = nextInput(counting ? nowMs() : nextRefresh);
    if (in.none()) {
      if (counting) index_.advance(f_, kCountPerPass);
      if (topLine_ == 0) topLine_ = index_.lineAt(f_, top_);
      if (nowMs() >= nextRefresh) {
        if (f_.refresh()) fileChanged();
        nextRefresh = nowMs() + kRefreshMs;
      }
      continue;
    }
    // Cleared before the refresh, so that the message set by fileChanged() lives on to the next
    // draw.
    note_.clear();
    // The size is brought up to date before the key is obeyed, since the moves below measure
    // against it.
    if (f_.refresh()) fileChanged();
    if (in.wheel) {
      in.wheel < 0 ? up(-in.wheel * kWheelRows) : down(in.wheel * kWheelRows);
      continue;
    }
    if (in.clickRow) {
      click(in.clickRow, in.clickCol);
      continue;
    }
    if (in.is(keys::kEsc)) break;
    // Extended keys come as a zero byte followed by the scan code.
    if (in.key.size() == 2 && in.key[0] == '\0') {
      switch (static_cast<unsigned char>(in.key[1])) {
        case keys::kUp:
          up(1);
          break;
        case keys::kDown:
          down(1);
          break;
        case keys::kPgUp:
          // One row less than the screen, so that a row of the old page stays in view.
          up(kRows - 1);
          break;
        case keys::kPgDn:
          down(kRows - 1);
          break;
        case keys::kLeft:
          hscroll_ = std::max(0, hscroll_ - 1);
          break;
        case keys::kRight:
          // Wrapped text and hex are drawn without a sideways shift, so the column must not move
          // there.
          if (!wrap_ && !hex_) ++hscroll_;
          break;
        case keys::kHome:
          hex_ ? toStart() : void(hscroll_ = 0);
          break;
        case keys::kEnd:
          // Brings the end of the longest line on the screen to the right edge: 200 glyphs at
          // width 79 give column offset 121.
          hex_ ? toEnd() : void(hscroll_ = wrap_ ? 0 : std::max(0, longest_ - width()));
          break;
        case 119:
          toStart();
          break;  // Ctrl+Home
        case 117:
          toEnd();
          break;  // Ctrl+End
        default:
          ERRBEEP();
          break;
      }
      continue;
    }
    switch (in.letter()) {
      case 'H':
        toggleHex();
        break;
      case 'W':
        wrap_ = !wrap_;
        topRow_ = 0;
        hscroll_ = 0;
        break;
      case 'L':
        numbers_ = !numbers_;
        // The numbers change the width by eight columns, so a wrapped row number would now point
        // at different text.
        topRow_ = 0;
        break;
      case 'C':
        needle_.anyCase = !needle_.anyCase;
        break;
      case 'F':
        find();
        break;
      case 'N':
        again(true);
        break;
      case 'P':
        again(false);
        break;
      case 'G':
        goTo();
        break;
      default:
        ERRBEEP();
        break;
    }
  }
}

// Old offsets may now lie past the end or inside a line, and the counted line ends may have moved,
// so the index starts again and the shown view is placed anew.
void Viewer::fileChanged() {
  index_.reset();
  if (hex_) {
    hexTop_ = std::min(hexTop_, f_.size() / 16 * 16);
  } else if (top_ > f_.size() || (top_ == f_.size() && top_ > 0)) {
    toEnd();
  } else {
    top_ = lineStart(f_, top_);
    topRow_ = 0;
    // Line feeds before the top may have come or gone, so its number is unknown until counted
    // again, except at offset 0.
    topLine_ = top_ == 0 ? 1 : 0;
  }
  if (match_ != kNotFound && match_ + needle_.bytes.size() > f_.size()) match_ = kNotFound;
  note_ = "The file has changed.";
}

void Viewer::draw() {
  MOUSEOFF();
  drawTitleLine(name_);
  if (hex_) {
    drawHex();
  } else {
    drawText();
  }
  drawBar();
  drawStatus();
  MOUSEON();
}

void Viewer::collectMatches(uint64_t begin, uint64_t end) {
  shownMatches_.clear();
  if (needle_.bytes.empty() || end <= begin) return;
  size_t n = needle_.bytes.size();
  // Reads n - 1 bytes more on each side to catch matches that cross an edge. For 100 to 200 and n
  // = 4 it reads 97 to 202, so a match starting at 199 is still whole. The test for an empty
  // needle above keeps n - 1 from wrapping.
  uint64_t from = begin >= n - 1 ? begin - (n - 1) : 0;
  std::string text = f_.read(from, static_cast<size_t>(end - from + n - 1));
  matchesIn(text, from, needle_, [&](uint64_t at) { shownMatches_.push_back(at); });
}

bool Viewer::highlighted(uint64_t offset) const {
  // Finds the nearest match starting at or before the offset. As they all have the same length,
  // this one reaches furthest: with starts 10 and 12 and length 4, offset 14 is lit by the one at
  // 12.
  auto it = std::upper_bound(shownMatches_.begin(), shownMatches_.end(), offset);
  return it != shownMatches_.begin() && offset < *(it - 1) + needle_.bytes.size();
}

// Works in two passes: the rows are gathered first, then every cell of the work area is written,
// so that rows past the end of the file are blanked too.
void Viewer::drawText() {
  const int w = width();
  const int left = numbers_ ? 9 : 1;
  struct Row {
    std::vector<Glyph> g;
    int first;        // the first glyph of the row
    uint64_t number;  // line number to show, 0 for none
  };
  std::vector<Row> rows;
  uint64_t s = top_, line = topLine_;
  int seg = topRow_;
  uint64_t lastShown = top_;
  longest_ = 0;
  bottomAtEnd_ = false;
  while (static_cast<int>(rows.size()) < kRows) {
    if (s >= f_.size()) {
      bottomAtEnd_ = true;
      break;
    }
    uint64_t e = lineEnd(f_, s);
    std::vector<Glyph> g = layoutLine(f_, s, e, utf8_);
    longest_ = std::max(longest_, static_cast<int>(g.size()));
    int n = wrap_ ? rowsOf(g, w) : 1;
    for (; seg < n && static_cast<int>(rows.size()) < kRows; ++seg)
      rows.push_back({g, wrap_ ? seg * w : hscroll_, seg == 0 ? line : 0});
    // Leaves lastShown at the end of the last whole line, so that a search does not take the cut
    // line as fully shown.
    if (seg < n) break;  // a wrapped line that goes on below the screen
    lastShown = e;
    if (e >= f_.size()) bottomAtEnd_ = true;
    // The number goes up only after a line feed, and an unknown number (0) stays unknown.
    if (line && endsWithLineFeed(f_, e)) ++line;
    s = e;
    seg = 0;
  }
  shownEnd_ = lastShown;
  collectMatches(top_, std::max(lastShown, s));
  for (int r = 0; r < kRows; ++r) {
    int row = kWorkTop + r;
    if (numbers_) {
      char num[16] = "        ";
      // Seven digits fit the column, so the number is cut to its last seven: 12345678 shows as
      // 2345678. Only the first row of a wrapped line has one.
      if (r < static_cast<int>(rows.size()) && rows[static_cast<size_t>(r)].number)
        std::snprintf(
            num, sizeof num, "%7llu ",
            static_cast<unsigned long long>(rows[static_cast<size_t>(r)].number % 10000000));
      FASTPRNT(num, row, 1, kNumberAttr);
    }
    Screen& sc = pc().screen;
    for (int c = 0; c < w; ++c) {
      Cell& cell = sc.at(row, left + c);
      // Blanked before the tests below can skip the cell, or text from the last draw would remain.
      cell.ch = ' ';
      cell.attr = kTextAttr;
      if (r >= static_cast<int>(rows.size())) continue;
      const Row& rw = rows[static_cast<size_t>(r)];
      size_t i = static_cast<size_t>(rw.first + c);
      if (i >= rw.g.size() || (wrap_ && c >= w)) continue;
      if (wrap_ && static_cast<int>(i) >= rw.first + w) continue;
      cell.ch = rw.g[i].ch;
      // Tested by the glyph's offset in the file, not its column, because a UTF-8 character may
      // take several bytes.
      if (highlighted(rw.g[i].offset)) cell.attr = kMatchAttr;
    }
  }
}

// One read serves the whole screen, 22 rows of 16 bytes. Each row has the offset from column 1,
// the hex pairs from 13 and the characters from 63.
void Viewer::drawHex() {
  Screen& sc = pc().screen;
  std::string bytes = f_.read(hexTop_, 16 * kRows);
  shownEnd_ = hexTop_ + bytes.size();
  collectMatches(hexTop_, shownEnd_);
  bottomAtEnd_ = hexTop_ + 16 * kRows >= f_.size();
  static const char* kDigits = "0123456789ABCDEF";
  for (int r = 0; r < kRows; ++r) {
    int row = kWorkTop + r;
    FASTPRNT(std::string(kBarCol - 1, ' '), row, 1, kTextAttr);
    uint64_t off = hexTop_ + static_cast<uint64_t>(r) * 16;
    if (static_cast<size_t>(r) * 16 >= bytes.size()) continue;
    char head[16];
    std::snprintf(head, sizeof head, "%010llX", static_cast<unsigned long long>(off));
    FASTPRNT(head, row, 1, kHexOffsetAttr);
    for (int i = 0; i < 16; ++i) {
      size_t k = static_cast<size_t>(r * 16 + i);
      if (k >= bytes.size()) break;
      auto b = static_cast<uint8_t>(bytes[k]);
      int attr = highlighted(off + static_cast<uint64_t>(i)) ? kMatchAttr : kTextAttr;
      // One extra column parts the two groups of eight: byte 7 stands at column 34 and byte 8 at
      // 38.
      int col = 13 + i * 3 + (i >= 8 ? 1 : 0);
      sc.at(row, col) = {static_cast<uint8_t>(kDigits[b >> 4]), static_cast<uint8_t>(attr)};
      sc.at(row, col + 1) = {static_cast<uint8_t>(kDigits[b & 15]), static_cast<uint8_t>(attr)};
      sc.at(row, 63 + i) = {b, static_cast<uint8_t>(attr)};
    }
  }
}

void Viewer::drawBar() {
  Screen& sc = pc().screen;
  const uint8_t attr = 0x17;
  sc.at(kWorkTop, kBarCol) = {0x18, attr};
  sc.at(kWorkTop + kRows - 1, kBarCol) = {0x19, attr};
  int track = kRows - 2;
  // Scales the position to the 20 cells between the arrows: halfway through the file gives 19 / 2,
  // cut to cell 9. An empty file is taken apart to avoid dividing by zero.
  int thumb = f_.size() == 0 ? 0
                             : static_cast<int>(static_cast<double>(position()) * (track - 1) /
                                                static_cast<double>(f_.size()));
  // The position is that of the top row, which stays short of the file's size, so the last cell
  // has to be set outright when the end is in view.
  if (bottomAtEnd_) thumb = track - 1;
  for (int i = 0; i < track; ++i)
    sc.at(kWorkTop + 1 + i, kBarCol) = {uint8_t(i == thumb ? 0xDB : 0xB1), attr};
}

void Viewer::drawStatus() {
  std::string where;
  if (hex_) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "  Offset %llX", static_cast<unsigned long long>(hexTop_));
    where = buf;
  } else {
    where = "  Line " + (topLine_ ? std::to_string(topLine_) : std::string("?"));
    if (hscroll_) where += " Col " + std::to_string(hscroll_ + 1);
  }
  int pct = f_.size() == 0 || bottomAtEnd_ ? 100
                                           : static_cast<int>(static_cast<double>(position()) *
                                                              100 / static_cast<double>(f_.size()));
  where += "  " + std::to_string(pct) + "%";
  std::string flags = std::string(hex_    ? " HEX"
                                  : utf8_ ? " UTF-8"
                                          : " CP437") +
                      (wrap_ && !hex_ ? " WRAP" : "") + (needle_.anyCase ? " ANY CASE" : " EXACT");
  // The flags go at the right with a blank after them: " CP437 EXACT" is 12 characters long and
  // leaves 67 for the rest.
  const size_t room = 80 - std::min<size_t>(flags.size() + 1, 40);
  std::string s;
  if (!note_.empty()) {
    s = " " + note_;
  } else {
    // The figures keep their room; the name (whole on the title line) gives
    // way, from its start so that the file's own name stays, and the date
    // goes when even a short name would not fit.
    std::string figures = "  " + withCommas(f_.size()) + " bytes";
    const std::string stamp = "  " + stampText(f_.stamp());
    constexpr size_t kShortestName = 12;
    if (1 + kShortestName + figures.size() + stamp.size() + where.size() <= room) figures += stamp;
    figures += where;
    // Compared before subtracting, since the sizes are unsigned and long figures would wrap to a
    // huge room.
    const size_t nameRoom = room > figures.size() + 1 ? room - figures.size() - 1 : 0;
    std::string name = name_;
    if (name.size() > nameRoom)
      name = nameRoom > 3 ? "..." + name.substr(name.size() - (nameRoom - 3)) : "";
    s = " " + name + figures;
  }
  s.resize(room, ' ');
  s += flags;
  s.resize(80, ' ');
  FASTPRNT(s, kStatusRow, 1, kStatusAttr);
}

// Adds up rows from the top until the screen is full or the file ends. It measures afresh instead
// of using bottomAtEnd_, because down() calls it between steps with no draw in between.
bool Viewer::endShown() {
  if (hex_) return hexTop_ + 16 * kRows >= f_.size();
  uint64_t s = top_;
  // Starts below zero to leave out the rows of the first line above the screen: with topRow_ 2, a
  // line of 5 rows uses 3.
  int used = -topRow_;
  while (used < kRows) {
    if (s >= f_.size()) return true;
    used += lineRows(s);
    s = lineEnd(f_, s);
  }
  // A file whose last row falls exactly on the last screen row counts as shown; one that runs over
  // does not.
  return s >= f_.size() && used == kRows;
}

// Each step first asks whether the end is in view, so the text stops there and does not scroll off
// the screen.
void Viewer::down(int rows) {
  for (int i = 0; i < rows && !endShown(); ++i) {
    if (hex_) {
      hexTop_ += 16;
    } else if (wrap_ && topRow_ + 1 < lineRows(top_)) {
      ++topRow_;
    } else {
      uint64_t e = lineEnd(f_, top_);
      if (topLine_ && endsWithLineFeed(f_, e)) ++topLine_;
      top_ = e;
      topRow_ = 0;
    }
  }
}

void Viewer::up(int rows) {
  for (int i = 0; i < rows; ++i) {
    if (hex_) {
      if (hexTop_ == 0) break;
      hexTop_ -= 16;
    } else if (topRow_ > 0) {
      --topRow_;
    } else {
      if (top_ == 0) break;
      // The byte before the top belongs to the previous line, so that line's start is the new top.
      uint64_t prev = lineStart(f_, top_ - 1);
      // The same test as in down(), made at the same boundary, so that going down and up again
      // gives the same number.
      if (topLine_ && endsWithLineFeed(f_, top_)) --topLine_;
      top_ = prev;
      // Enters the previous line at its last wrapped row; without wrapping this is 0.
      topRow_ = lineRows(prev) - 1;
    }
  }
  bottomAtEnd_ = false;
}

void Viewer::toStart() {
  top_ = hexTop_ = 0;
  topRow_ = 0;
  topLine_ = 1;
  bottomAtEnd_ = false;
}

void Viewer::toEnd() {
  uint64_t size = f_.size();
  if (hex_) {
    uint64_t lastRow = size == 0 ? 0 : (size - 1) / 16 * 16;
    // Puts the last row at the bottom: size 1000 has its last row at 992, and 21 rows above it the
    // top is 656.
    hexTop_ = lastRow >= 16 * (kRows - 1) ? lastRow - 16 * (kRows - 1) : 0;
    return;
  }
  // Must come first, as size - 1 would wrap for an empty file.
  if (size == 0) return toStart();
  top_ = lineStart(f_, size - 1);
  topRow_ = lineRows(top_) - 1;
  // Set before up(), which counts down from it; an unknown number stays 0 on the way.
  topLine_ = lineNumber(top_);
  up(kRows - 1);
}

void Viewer::show(uint64_t offset, size_t length, bool stayIfShown) {
  // A match already on the screen is shown where it is.
  const bool onScreen = stayIfShown && offset >= position() && offset + length <= shownEnd_;
  if (hex_) {
    if (!onScreen) hexTop_ = offset / 16 * 16;
    return;
  }
  const uint64_t start = lineStart(f_, offset);
  std::vector<Glyph> g = glyphs(start);
  int col = 0;
  while (col < static_cast<int>(g.size()) && g[static_cast<size_t>(col)].offset < offset) ++col;
  if (!onScreen) {
    top_ = start;
    topLine_ = lineNumber(top_);
    // Opens a wrapped line at the row that holds the offset: glyph 200 at width 79 is in row 2.
    topRow_ = wrap_ ? col / width() : 0;
    bottomAtEnd_ = false;
  }
  // When the bytes do not fit between the shown columns, their start is put near the middle:
  // column 200 at width 79 gives a shift of 161.
  if (!wrap_ && (col < hscroll_ || col + static_cast<int>(length) > hscroll_ + width()))
    hscroll_ = std::max(0, col - width() / 2);
}

// Each view takes its place from the other: hex goes back to the start of its line, text down to a
// multiple of 16, so offset 100 becomes 96.
void Viewer::toggleHex() {
  if (hex_) {
    top_ = lineStart(f_, hexTop_);
    topRow_ = 0;
    topLine_ = top_ == 0 ? 1 : lineNumber(top_);
  } else {
    hexTop_ = top_ / 16 * 16;
  }
  hex_ = !hex_;
  bottomAtEnd_ = false;
}

void Viewer::find() {
  std::string typed;
  if (!promptLine(kStatusRow, hex_ ? " Find hex bytes: " : " Find text: ", typed) || typed.empty())
    return;
  // Built aside, so that mistyped hex bytes leave the old needle and match in force.
  Needle n{"", needle_.anyCase};
  if (hex_) {
    if (!parseHexBytes(typed, n.bytes)) {
      note_ = "Not hex bytes: " + typed;
      return;
    }
    // Hex digits name exact values; with letters folded, 41 would also find 61.
    n.anyCase = false;
  } else if (utf8_) {
    // Typed characters are code page 437 bytes and must be turned into the file's encoding: 82 (é)
    // becomes C3 A9.
    for (char c : typed) n.bytes += cp437ToUtf8(static_cast<uint8_t>(c));
  } else {
    n.bytes = typed;
  }
  bool anyCase = needle_.anyCase;
  needle_ = n;
  if (!hex_) needle_.anyCase = anyCase;
  // Makes the new search start from what is on the screen and not from the old needle's match.
  match_ = kNotFound;
  again(true);
}

void Viewer::again(bool forwards) {
  if (needle_.bytes.empty()) {
    note_ = "Press F to find text first.";
    return;
  }
  // Forwards starts one byte on, or the same match would be found again. Backwards needs no step,
  // as findBytes() looks only before the offset given.
  uint64_t from = match_ != kNotFound ? (forwards ? match_ + 1 : match_) : position();
  note_ = "Searching... (Esc stops)";
  // The main loop does not draw during a search, so the message is put on the screen here.
  drawStatus();
  Machine& m = pc();
  m.present();
  bool stopped = false;
  // Asked before each chunk; keys other than Esc are taken and dropped. The flag tells a stopped
  // search from a failed one, since both return kNotFound.
  uint64_t at = findBytes(f_, needle_, from, forwards, [&] {
    Key k = m.inkey();
    if (k.size() == 1 && k[0] == keys::kEsc) stopped = true;
    return !stopped;
  });
  note_.clear();
  if (at == kNotFound) {
    note_ = stopped ? "Search stopped." : "Not found.";
    ERRBEEP();
    return;
  }
  match_ = at;
  show(at, needle_.bytes.size(), true);
}

void Viewer::goTo() {
  std::string typed;
  if (!promptLine(kStatusRow,
                  hex_ ? " Go to offset (hex): " : " Go to line (or 0x offset): ", typed) ||
      typed.empty())
    return;
  bool offset = hex_ || typed.rfind("0x", 0) == 0 || typed.rfind("0X", 0) == 0;
  std::string digits =
      typed.rfind("0x", 0) == 0 || typed.rfind("0X", 0) == 0 ? typed.substr(2) : typed;
  uint64_t value = 0;
  try {
    size_t used = 0;
    value = std::stoull(digits, &used, offset ? 16 : 10);
    // stoull stops quietly at the first character it cannot use, so "12x" would pass as 12 without
    // this test.
    if (used != digits.size()) throw std::invalid_argument(digits);
  } catch (const std::exception&) {
    note_ = "Not a number: " + typed;
    ERRBEEP();
    return;
  }
  if (offset) {
    // An offset past the end goes to the last byte; an empty file gives 0.
    value = std::min(value, f_.size() ? f_.size() - 1 : 0);
    show(value, 1);
    return;
  }
  note_ = "Counting lines...";
  drawStatus();
  pc().present();
  note_.clear();
  top_ = index_.startOfLine(f_, value);
  topRow_ = 0;
  // Looked up from the offset reached and not copied from the number typed.
  topLine_ = lineNumber(top_);
  bottomAtEnd_ = false;
}

// The first and last cells of the bar move one row, the cells between them page towards the click,
// and the thumb's own cell does nothing.
void Viewer::click(int row, int col) {
  if (col != kBarCol || row < kWorkTop || row >= kWorkTop + kRows) return;
  if (row == kWorkTop) return up(1);
  if (row == kWorkTop + kRows - 1) return down(1);
  int track = kRows - 2;
  int thumb = f_.size() == 0 ? 0
                             : static_cast<int>(static_cast<double>(position()) * (track - 1) /
                                                static_cast<double>(f_.size()));
  int at = row - kWorkTop - 1;
  if (at < thumb) up(kRows - 1);
  if (at > thumb) down(kRows - 1);
}

}  // namespace

const CompanionInfo& fileViewInfo() {
  static const CompanionInfo info{
      "crvfv",
      "File View",
      {
          "FILE VIEW",
          "",
          "Up, Down, PgUp, PgDn    move through the file",
          "Left, Right, Home, End  move sideways along the lines",
          "Ctrl+Home, Ctrl+End     the start and the end of the file",
          "H   hex view on and off        W   wrap long lines",
          "L   line numbers on and off    C   any case / exact case",
          "F   find text (in hex view: hex bytes such as 4D 5A)",
          "N   the next match             P   the previous match",
          "G   go to a line (0x... an offset; in hex view an offset)",
          "Mouse: the wheel scrolls; click the bar at the right to page.",
          "Esc leaves the viewer.",
      }};
  return info;
}

std::string viewErrorText(int code) {
  switch (code) {
    // FilePages::open() gives this code for directories and devices too, so the text names them
    // all.
    case doserr::kAccessDenied:
      return "Not a file that can be shown (a directory, a device or no permission)";
    default:
      return dosErrorText(code);
  }
}

int VIEWFILE(const std::string& dosPath, const std::string& title) {
  FilePages f;
  int rc = f.open(dosPath);
  if (rc != 0) return rc;
  // Made only after the file has opened, so that a failure leaves the screen alone.
  ScreenKeeper keep;
  Resolved r;
  std::string name = title;
  if (name.empty()) name = drives().resolve(dosPath, r) == 0 ? r.dos : dosPath;
  Viewer v(f, name);
  v.run();
  // Keys still waiting were meant for the viewer and must not reach the caller.
  pc().keyboard.flush();
  return 0;
}

void CRVFV(const std::string& tail) {
  std::string path = tail;
  // A tail of blanks only is erased whole here, and the next line then leaves the empty string as
  // it is.
  path.erase(0, path.find_first_not_of(' '));
  path.erase(path.find_last_not_of(' ') + 1);
  drawKeyLine("F1 Help  Esc Quit");
  if (path.empty()) {
    showMessage(
        {"No file was named.", "Type CRVFV followed by the file's name: CRVFV C:\\README.TXT"});
  } else if (int rc = VIEWFILE(path); rc != 0) {
    showMessage({viewErrorText(rc), path});
  }
  // Back in the desktop's colours, so that the shell's lines come back on
  // a clean work area.
  clearScreen(kDlgFg, kDlgBg);
}

}  // namespace crv
