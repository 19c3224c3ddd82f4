/*
 * Holds a text as lines of 32-bit characters plus one line-end record per line, and turns it from
 * and to a file's bytes. Typing, block and replace methods all go through edit, which saves an
 * undo step and then calls replaceRange, where the text is actually changed; undo calls
 * replaceRange directly, so it records no step itself. The methods rely on lines_ never being
 * empty and on ends_ staying the same length as lines_. Positions are zero-based, and a column may
 * equal the line's length, which is the place just after its last character.
 */
#include "companions/office/textbuffer.h"

#include <algorithm>
#include <cwctype>

#include "platform/pc/cp437.h"

namespace crv::office {

namespace {

constexpr char kEofMark = 0x1A;

// Word moves stop by this test. Which characters beyond ASCII count as letters depends on the C
// locale in force.
bool isWordChar(char32_t c) {
  return c == '_' || std::iswalnum(static_cast<wint_t>(c));
}

char32_t foldCase(char32_t c) {
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

// Compares one character with one character, so a match is exactly as long as the text searched
// for; find and replaceAll rely on that when they add what.size() to a column.
bool sameChar(char32_t a, char32_t b, bool matchCase) {
  return matchCase ? a == b : foldCase(a) == foldCase(b);
}

}  // namespace

// The upper half goes through the UTF-8 form of the glyph, which is decoded back into one
// character.
char32_t TextBuffer::fromCp437(unsigned char c) {
  if (c < 0x80) return c;
  std::string_view glyph = cp437ToUtf8(c);
  size_t pos = 0;
  char32_t u = '?';
  decodeUtf8(glyph, pos, u);
  return u;
}

unsigned char TextBuffer::toCp437(char32_t c) {
  int b = unicodeToCp437(c);
  return b < 0 ? '?' : static_cast<unsigned char>(b);
}

TextBuffer TextBuffer::fromBytes(std::string_view bytes) {
  TextBuffer t;
  // Taken off before the encoding is judged and the lines are split, so the mark never becomes a
  // character of the last line. Only one mark at the very end counts; one further in stays in the
  // text.
  if (!bytes.empty() && bytes.back() == kEofMark) {
    t.eofMark_ = true;
    bytes.remove_suffix(1);
  }
  t.encoding_ = looksUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp437;
  if (t.encoding_ == Encoding::Utf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    t.bom_ = true;
    bytes.remove_prefix(3);
  }
  size_t lf = bytes.find('\n');
  // Looks at the first LF only. With no LF at all, or with CR before it, new breaks will be CR LF;
  // an LF as the very first byte has nothing before it and means plain LF.
  t.crlf_ = lf == std::string_view::npos || (lf > 0 && bytes[lf - 1] == '\r');
  t.lines_.clear();
  t.ends_.clear();
  std::u32string line;
  for (size_t pos = 0; pos < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[pos]);
    if (b == '\n') {
      // Each line keeps the end it had: a file of mixed ends stays mixed.
      const bool cr = !line.empty() && line.back() == '\r';
      // The CR was added to the line as an ordinary character and is taken back now that an LF
      // follows. A CR without an LF stays in the text.
      if (cr) line.pop_back();
      t.lines_.push_back(std::move(line));
      t.ends_.push_back(cr ? End::CrLf : End::Lf);
      line.clear();
      ++pos;
    } else if (t.encoding_ == Encoding::Utf8 && b >= 0x80) {
      char32_t c;
      decodeUtf8(bytes, pos, c);
      line += c;
    } else {
      line += fromCp437(b);
      ++pos;
    }
  }
  // Added even when empty, so "a\r\n" gives two lines, "a" and "", and an empty file gives one.
  // This keeps lines_ from ever being empty.
  t.lines_.push_back(std::move(line));
  t.ends_.push_back(End::None);
  return t;
}

std::string TextBuffer::toBytes() const {
  std::string out;
  if (bom_) out += "\xEF\xBB\xBF";
  for (size_t n = 0; n < lines_.size(); ++n) {
    for (char32_t c : lines_[n]) {
      // A character that code page 437 lacks, pasted for instance, goes out as '?' in a file of
      // that encoding.
      if (encoding_ == Encoding::Utf8)
        appendUtf8(out, c);
      else
        out += static_cast<char>(toCp437(c));
    }
    if (ends_[n] != End::None) out += ends_[n] == End::CrLf ? "\r\n" : "\n";
  }
  if (eofMark_) out += kEofMark;
  return out;
}

// ---- Positions and the one edit primitive

TextPos TextBuffer::clamp(TextPos p) const {
  // The line must be limited first, since the column's limit is the length of that line.
  p.line = std::min(p.line, lines_.size() - 1);
  p.col = std::min(p.col, lines_[p.line].size());
  return p;
}

TextPos TextBuffer::endOf(TextPos from, const std::u32string& text) const {
  size_t nl = std::count(text.begin(), text.end(), U'\n');
  if (nl == 0) return {from.line, from.col + text.size()};
  return {from.line + nl, text.size() - text.rfind(U'\n') - 1};
}

// Needs from <= to and both inside the text. Breaks come out as a bare '\n' whatever the lines'
// own ends are, the same form that replaceRange splits on.
std::u32string TextBuffer::textBetween(TextPos from, TextPos to) const {
  if (from.line == to.line) return lines_[from.line].substr(from.col, to.col - from.col);
  std::u32string out = lines_[from.line].substr(from.col);
  for (size_t n = from.line + 1; n < to.line; ++n) out += U'\n' + lines_[n];
  out += U'\n' + lines_[to.line].substr(0, to.col);
  return out;
}

// Cuts `text` at its breaks, joins what stood before `from` to the first piece and what stood
// after `to` to the last, then swaps the lines touched for the pieces. It needs from <= to, both
// inside the text.
TextPos TextBuffer::replaceRange(TextPos from, TextPos to, const std::u32string& text) {
  std::u32string tail = lines_[to.line].substr(to.col);
  std::u32string head = lines_[from.line].substr(0, from.col);
  std::vector<std::u32string> middle;
  size_t b = 0;
  for (;;) {
    size_t e = text.find(U'\n', b);
    middle.push_back(text.substr(b, e == std::u32string::npos ? std::u32string::npos : e - b));
    if (e == std::u32string::npos) break;
    b = e + 1;
  }
  // Worked out before head and tail are joined on, as the tail must not count towards the end
  // column. Only a single piece still starts at from.col; after a break the column counts from
  // zero.
  TextPos end{from.line + middle.size() - 1,
              (middle.size() == 1 ? from.col : 0) + middle.back().size()};
  middle.front() = head + middle.front();
  middle.back() += tail;
  // The line ends: the last line keeps the end of the last line replaced;
  // the breaks before it take those of the lines replaced, in order, and
  // a break more takes the file's own kind. A change within one line thus
  // leaves every line end as it was.
  std::vector<End> ends;
  ends.reserve(middle.size());
  for (size_t i = 0; i + 1 < middle.size(); ++i)
    ends.push_back(from.line + i < to.line ? ends_[from.line + i] : crlf_ ? End::CrLf : End::Lf);
  // When the last line is among those replaced, this hands its End::None on to the new last line.
  ends.push_back(ends_[to.line]);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from.line),
               lines_.begin() + static_cast<std::ptrdiff_t>(to.line) + 1);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(from.line), middle.begin(),
                middle.end());
  ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(from.line),
              ends_.begin() + static_cast<std::ptrdiff_t>(to.line) + 1);
  ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(from.line), ends.begin(), ends.end());
  modified_ = true;
  return end;
}

// Records the change, makes it, and leaves the cursor after the new text with no block marked.
// Callers pass an ordered range.
void TextBuffer::edit(TextPos from, TextPos to, const std::u32string& text, bool typing) {
  // The old text and the cursor must be saved before replaceRange changes the lines.
  Edit e{from, textBetween(from, to), text, cursor_, typing};
  // A typed character right after the last one joins its undo step.
  if (typing && !undo_.empty() && undo_.back().typing && undo_.back().before.empty() &&
      e.before.empty() && endOf(undo_.back().at, undo_.back().after) == from &&
      text.find(U'\n') == std::u32string::npos) {
    // Only the new text grows; the step keeps its first position and first cursor, so one undo
    // removes the whole run. A character typed over another has a non-empty `before` and so gets a
    // step of its own.
    undo_.back().after += text;
  } else {
    undo_.push_back(std::move(e));
  }
  cursor_ = replaceRange(from, to, text);
  goalCol_ = cursor_.col;
  blockOn_ = false;
}

bool TextBuffer::undo() {
  if (undo_.empty()) return false;
  Edit e = std::move(undo_.back());
  undo_.pop_back();
  // The steps are undone newest first, so the text is again as it was right after this edit, and
  // endOf finds the exact range that the new text takes up.
  replaceRange(e.at, endOf(e.at, e.after), e.before);
  cursor_ = clamp(e.cursorBefore);
  goalCol_ = cursor_.col;
  blockOn_ = false;
  return true;
}

// ---- Typing

void TextBuffer::deleteBlock() {
  edit(blockStart(), blockEnd(), {});
}

// A marked block is removed as a step of its own, so taking back a character typed over it needs
// two undos: one for the character, one for the block.
void TextBuffer::type(char32_t c) {
  if (hasBlock()) deleteBlock();
  TextPos to = cursor_;
  // At a line's end there is nothing to write over, so the character is inserted and the break
  // stays.
  if (overwrite && to.col < lines_[to.line].size()) ++to.col;
  edit(cursor_, to, std::u32string(1, c), true);
}

void TextBuffer::newline() {
  if (hasBlock()) deleteBlock();
  edit(cursor_, cursor_, U"\n");
}

// At column 0 the range runs from the end of the line above to the cursor, which holds just the
// break, so the two lines join. At the start of the text nothing happens and no undo step is made.
void TextBuffer::backspace() {
  if (hasBlock()) return deleteBlock();
  TextPos from = cursor_;
  if (from.col > 0)
    --from.col;
  else if (from.line > 0)
    from = {from.line - 1, lines_[from.line - 1].size()};
  else
    return;
  edit(from, cursor_, {});
}

void TextBuffer::deleteChar() {
  if (hasBlock()) return deleteBlock();
  TextPos to = cursor_;
  if (to.col < lines_[to.line].size())
    ++to.col;
  else if (to.line + 1 < lines_.size())
    to = {to.line + 1, 0};
  else
    return;
  edit(cursor_, to, {});
}

// ---- Moving

void TextBuffer::moveTo(TextPos p, bool extend) {
  // The anchor is set only when a block begins; later extending moves leave it alone and shift
  // just the cursor.
  if (extend && !blockOn_) anchor_ = cursor_, blockOn_ = true;
  if (!extend) blockOn_ = false;
  cursor_ = clamp(p);
  goalCol_ = cursor_.col;
}

// Takes `count` steps on a copy of the cursor and then hands the result to moveTo, which settles
// the block. Steps past either end of the text do nothing.
void TextBuffer::move(Move m, bool extend, size_t count) {
  TextPos p = cursor_;
  size_t goal = goalCol_;
  for (size_t i = 0; i < count; ++i) {
    const std::u32string& l = lines_[p.line];
    switch (m) {
      case Move::Left:
        if (p.col > 0)
          --p.col;
        else if (p.line > 0)
          p = {p.line - 1, lines_[p.line - 1].size()};
        break;
      case Move::Right:
        if (p.col < l.size())
          ++p.col;
        else if (p.line + 1 < lines_.size())
          p = {p.line + 1, 0};
        break;
      case Move::Up:
        if (p.line > 0) --p.line;
        break;
      case Move::Down:
        if (p.line + 1 < lines_.size()) ++p.line;
        break;
      case Move::Home:
        p.col = 0;
        break;
      case Move::End:
        p.col = l.size();
        break;
      case Move::Top:
        p = {0, 0};
        break;
      case Move::Bottom:
        p = {lines_.size() - 1, lines_.back().size()};
        break;
      case Move::WordLeft:
        if (p.col == 0) {
          if (p.line > 0) p = {p.line - 1, lines_[p.line - 1].size()};
          break;
        }
        while (p.col > 0 && !isWordChar(l[p.col - 1])) --p.col;
        while (p.col > 0 && isWordChar(l[p.col - 1])) --p.col;
        break;
      case Move::WordRight:
        if (p.col == l.size()) {
          if (p.line + 1 < lines_.size()) p = {p.line + 1, 0};
          break;
        }
        while (p.col < l.size() && isWordChar(l[p.col])) ++p.col;
        while (p.col < l.size() && !isWordChar(l[p.col])) ++p.col;
        break;
    }
  }
  moveTo(p, extend);
  if (m == Move::Up || m == Move::Down) {
    // moveTo has set the goal to the column reached, so both are put right here. With a goal of
    // 40, a line of 10 characters puts the cursor at 10, and a longer line after it brings it back
    // to 40.
    cursor_.col = std::min(goal, lines_[cursor_.line].size());
    goalCol_ = goal;
  }
}

bool TextBuffer::gotoLine(size_t oneBased) {
  if (oneBased < 1 || oneBased > lines_.size()) return false;
  moveTo({oneBased - 1, 0});
  return true;
}

// ---- Block and clipboard

std::u32string TextBuffer::blockText() const {
  return hasBlock() ? textBetween(blockStart(), blockEnd()) : std::u32string();
}

void TextBuffer::copy() {
  if (hasBlock()) clipboard_ = blockText();
}

void TextBuffer::cut() {
  if (!hasBlock()) return;
  copy();
  deleteBlock();
}

void TextBuffer::paste() {
  if (clipboard_.empty()) return;
  if (hasBlock()) deleteBlock();
  edit(cursor_, cursor_, clipboard_);
}

// ---- Find and replace

TextPos TextBuffer::findFrom(TextPos from, const std::u32string& what, bool matchCase,
                             bool backwards) const {
  // "Not found" is a line number one past the last; callers test for it with line >=
  // lines_.size().
  const TextPos none{lines_.size(), 0};
  if (what.empty() || what.find(U'\n') != std::u32string::npos) return none;
  auto at = [&](const std::u32string& l, size_t col) {
    return col + what.size() <= l.size() &&
           std::equal(what.begin(), what.end(), l.begin() + static_cast<std::ptrdiff_t>(col),
                      [&](char32_t a, char32_t b) { return sameChar(a, b, matchCase); });
  };
  const size_t n = lines_.size();
  // Every line once, starting with the cursor's, then round the end.
  for (size_t k = 0; k <= n; ++k) {
    size_t line = backwards ? (from.line + n - k % n) % n : (from.line + k) % n;
    const std::u32string& l = lines_[line];
    if (!backwards) {
      size_t start = k == 0 ? from.col : 0;
      size_t stop = k == n ? from.col : l.size();
      for (size_t col = start; col <= stop && col < l.size() + 1; ++col)
        if (at(l, col)) return {line, col};
    } else {
      size_t start = k == 0 ? std::min(from.col, l.size()) : l.size();
      // The test comes before the decrement, so column 0 is tried and the unsigned counter still
      // ends the loop.
      for (size_t col = start + 1; col-- > 0;) {
        if (k == 0 && col >= from.col) continue;
        if (k == n && col < from.col) break;
        if (at(l, col)) return {line, col};
      }
    }
  }
  return none;
}

bool TextBuffer::find(const std::u32string& what, bool matchCase, bool backwards) {
  // Searching on from a match starts past it, so "next" moves on.
  TextPos from = cursor_;
  if (!backwards && hasBlock()) from = blockStart(), ++from.col;
  if (backwards && hasBlock()) from = blockStart();
  TextPos p = findFrom(from, what, matchCase, backwards);
  if (p.line >= lines_.size()) return false;
  // Drops the old block first, so that the extending move below sets its anchor at the start of
  // the match. The cursor ends up behind the match.
  moveTo(p);
  moveTo({p.line, p.col + what.size()}, true);
  return true;
}

// The result says whether a next match was found, not whether anything was replaced. After a
// replacement the cursor stands behind the new text, so the search goes on from there.
bool TextBuffer::replace(const std::u32string& what, const std::u32string& with, bool matchCase) {
  std::u32string block = blockText();
  if (hasBlock() && block.size() == what.size() &&
      std::equal(block.begin(), block.end(), what.begin(),
                 [&](char32_t a, char32_t b) { return sameChar(a, b, matchCase); }))
    edit(blockStart(), blockEnd(), with);
  return find(what, matchCase);
}

size_t TextBuffer::replaceAll(const std::u32string& what, const std::u32string& with,
                              bool matchCase) {
  size_t count = 0;
  TextPos p{0, 0};
  for (;;) {
    TextPos m = findFrom(p, what, matchCase, false);
    // The search wraps; a match before the last replacement means done.
    if (m.line >= lines_.size() || m < p) break;
    edit(m, {m.line, m.col + what.size()}, with);
    // Going on behind the new text keeps "a" replaced by "aa" from finding its own result for
    // ever. Each replacement is an undo step of its own.
    p = cursor_;
    ++count;
  }
  return count;
}

std::vector<size_t> TextBuffer::wrapPoints(const std::u32string& line, size_t width) {
  std::vector<size_t> points;
  if (width == 0) return points;
  size_t start = 0;
  while (line.size() - start > width) {
    size_t cut = start + width;
    // The search includes the column just past the row, so a blank there may hang over the edge:
    // "hello world" at width 5 finds the blank at 5 and starts the next row at 6. A blank at the
    // row's own start is passed over.
    size_t blank = line.rfind(U' ', cut);
    if (blank != std::u32string::npos && blank > start) cut = blank + 1;
    points.push_back(cut);
    start = cut;
  }
  return points;
}

}  // namespace crv::office
