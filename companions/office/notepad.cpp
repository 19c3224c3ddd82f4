/*
 * Edits one text file on the full screen. NOTEPAD resolves the path, reads the file and hands the
 * text to an Editor, whose run method draws, waits for input and passes it to click, the wheel or
 * key until leave agrees to close. The text, cursor, marked block and undo belong to the
 * TextBuffer; the Editor keeps only the view, the search settings and the file's state. layout
 * maps text to screen rows, and draw, scrollToCursor and posAt all rely on it, so they agree on
 * what is where.
 */
#include "companions/office/notepad.h"

#include <algorithm>

#include "companions/frame/frame.h"
#include "companions/office/textbuffer.h"
#include "kit/dialog.h"
#include "kit/mouse.h"
#include "platform/dos/dos.h"
#include "platform/dos/wholefile.h"
#include "platform/pc/backend.h"
#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"

namespace crv {

namespace {

using office::TextBuffer;

// Notepad's clipboard goes out to the host's as it is cut or copied, and the
// host's comes in at a paste when it holds text, each way through the
// backend, which knows whether that is a window's clipboard or a terminal's.
// The text goes out as UTF-8 and comes back by way of code page 437, as
// typed text does: what the PC cannot show becomes '?'.
std::string utf8Of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

std::u32string textOf(std::string_view utf8) {
  std::u32string out;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t u = 0;
    // decodeUtf8 moves pos along, which is why the loop has no step of its own. What it cannot
    // decode becomes a question mark.
    if (!decodeUtf8(utf8, pos, u)) u = U'?';
    if (u == U'\r') continue;  // CR LF and CR alike end a line as LF does
    if (u == U'\n' || u == U'\t') {
      out += u;
      continue;
    }
    if (u < 0x20 || u == 0x7F) continue;
    // Going through the code page leaves only characters the screen can show; a negative result
    // means it has none for this one.
    const int b = unicodeToCp437(u);
    out += TextBuffer::fromCp437(b < 0 ? '?' : static_cast<unsigned char>(b));
  }
  return out;
}

// Copy or cut, and the block copied out to the host; nothing without a block.
void copyOut(TextBuffer& t, bool cut) {
  // Leaving early keeps both clipboards as they were when nothing is marked.
  if (!t.hasBlock()) return;
  cut ? t.cut() : t.copy();
  pc().backend.setClipboard(utf8Of(t.clipboard()));
}

void fromHost(TextBuffer& t) {
  // When the host has no text, the buffer's own clipboard stays, so a paste still gives the last
  // cut or copy. Callers run this before paste.
  if (std::optional<std::string> text = pc().backend.clipboard(); text && !text->empty())
    t.setClipboard(textOf(*text));
}

using Move = office::TextBuffer::Move;

// The text takes rows 2 to 23, straight above the status line.
constexpr int kTextTop = 2, kTextRows = 22, kStatusRow = 24, kTab = 8;
constexpr int kCtrlHome = 119, kCtrlEnd = 117, kCtrlIns = 146;
// Function key scan codes run on from F1 at 59, so F2 is 60 and F9 is 67.
constexpr int kF2 = 60, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67;
const int kTextAttr = makeAttr(15, 1);

// One screen row of the text: which line, from which display column.
struct VisualRow {
  size_t line;
  size_t from, to;  // display columns [from, to) of the expanded line
};

// The display columns of a line with its tabs expanded: where each character
// starts, plus the end.
std::vector<size_t> columns(const std::u32string& line) {
  std::vector<size_t> at;
  at.reserve(line.size() + 1);
  size_t col = 0;
  for (char32_t c : line) {
    at.push_back(col);
    col = c == U'\t' ? (col / kTab + 1) * kTab : col + 1;
  }
  at.push_back(col);
  return at;
}

// Must follow the same tab rule as columns, since wrap points found in this text are compared with
// columns found there. At width 3 a tab adds 5 blanks and reaches column 8.
std::u32string expanded(const std::u32string& line) {
  std::u32string out;
  for (char32_t c : line) {
    if (c == U'\t')
      out.append(kTab - out.size() % kTab, U' ');
    else
      out += c;
  }
  return out;
}

// One editing session on one file. The Editor owns its buffer; top_ and left_ say what part of it
// is in view and are brought up to date by scrollToCursor at each draw, so movement code only has
// to move the cursor.
class Editor {
 public:
  Editor(std::string path, office::TextBuffer text, bool isNew, FileVersion read)
      : path_(std::move(path)), t_(std::move(text)), isNew_(isNew), read_(std::move(read)) {}
  void run();

 private:
  std::vector<VisualRow> layout() const;
  void scrollToCursor();
  void draw();
  void status(const std::string& message = {});
  bool ask(const std::string& prompt, std::string& answer);
  int yesNo(const std::string& question);
  bool save();
  bool leave();
  void findNext(bool again);
  void replace();
  void gotoLine();
  void click(const Input& in);
  office::TextPos posAt(int row, int col) const;
  bool shiftHeld() const { return (pc().keyboard.shift17() & 0x03) != 0; }
  bool key(const Input& in);

  std::string path_;
  office::TextBuffer t_;
  bool isNew_;
  FileVersion read_;  // the file as it was when the text was read or last saved
  bool wrap_ = false;
  size_t top_ = 0, left_ = 0;  // first line shown; first display column (no wrap)
  // The last search and replacement; findNext and replace share find_ and matchCase_, so F6 also
  // repeats the text of a replace.
  std::u32string find_, with_;
  bool matchCase_ = false;
  // Shown by the next draw and then cleared, so it lasts until the screen is drawn again.
  std::string message_;
};

std::vector<VisualRow> Editor::layout() const {
  std::vector<VisualRow> rows;
  for (size_t n = top_; n < t_.lineCount() && static_cast<int>(rows.size()) < kTextRows; ++n) {
    std::u32string e = expanded(t_.line(n));
    if (!wrap_) {
      // Without wrap each line has one row, and left_ shifts them all sideways together.
      rows.push_back({n, left_, left_ + 80});
      continue;
    }
    size_t from = 0;
    for (size_t p : office::TextBuffer::wrapPoints(e, 80)) {
      rows.push_back({n, from, p});
      from = p;
    }
    // The last row reaches one column past the text to give the cursor a place at the line's end;
    // an empty line gets the range [0, 1). A line of 100 columns wrapped at 76 gives [0, 76) and
    // [76, 101).
    rows.push_back({n, from, std::max(e.size(), from) + 1});
  }
  return rows;
}

void Editor::scrollToCursor() {
  office::TextPos c = t_.cursor();
  size_t col = columns(t_.line(c.line))[c.col];
  if (!wrap_) {
    if (col < left_) left_ = col;
    // Brings the cursor into the last screen column: for column 100 left_ becomes 21, and columns
    // 21 to 100 show.
    if (col >= left_ + 80) left_ = col - 79;
  } else {
    left_ = 0;
  }
  if (c.line < top_) top_ = c.line;
  // Wrapped lines take varying numbers of rows, so the top line is moved down one at a time and
  // the layout tried again. The loop ends at the latest when the cursor's line is the top one.
  for (;;) {
    std::vector<VisualRow> rows = layout();
    bool seen = false;
    for (const VisualRow& r : rows)
      if (r.line == c.line && col >= r.from && col < r.to) seen = true;
    if (seen || top_ >= c.line) break;
    ++top_;
  }
}

void Editor::draw() {
  Machine& m = pc();
  // Must come before layout, which starts from the top_ and left_ set here.
  scrollToCursor();
  std::vector<VisualRow> rows = layout();
  const bool block = t_.hasBlock();
  const office::TextPos bs = t_.blockStart(), be = t_.blockEnd();
  MOUSEOFF();
  // Row 0 stands for a cursor that is not in view; the console cursor is then hidden.
  int cursorRow = 0, cursorCol = 1;
  for (int r = 0; r < kTextRows; ++r) {
    const int row = kTextTop + r;
    // The whole row is blanked first, which also clears the rows below the end of the text.
    for (int col = 1; col <= 80; ++col) {
      Cell& cell = m.screen.at(row, col);
      cell.ch = ' ';
      cell.attr = static_cast<uint8_t>(kTextAttr);
    }
    if (r >= static_cast<int>(rows.size())) continue;
    const VisualRow& v = rows[static_cast<size_t>(r)];
    const std::u32string& line = t_.line(v.line);
    std::vector<size_t> at = columns(line);
    for (size_t i = 0; i <= line.size(); ++i) {
      size_t d = at[i];
      // The block is half-open: the character at its start is marked, the one at its end is not.
      bool marked = block && office::TextPos{v.line, i} >= bs && office::TextPos{v.line, i} < be;
      if (i == line.size()) {
        // The line end of a marked line shows as one marked cell.
        if (marked && d >= v.from && d < v.to && d - v.from < 80)
          m.screen.at(row, static_cast<int>(d - v.from) + 1).attr = static_cast<uint8_t>(kBarAttr);
        break;
      }
      // A tab covers 1 to 8 cells and any other character one. Each cell is tested on its own, so
      // a tab cut by the edge of the view still shows its visible part.
      size_t width = at[i + 1] - d;
      for (size_t k = 0; k < width; ++k) {
        size_t dc = d + k;
        if (dc < v.from || dc >= v.to || dc - v.from >= 80) continue;
        Cell& cell = m.screen.at(row, static_cast<int>(dc - v.from) + 1);
        cell.ch = line[i] == U'\t' ? ' ' : office::TextBuffer::toCp437(line[i]);
        if (marked) cell.attr = static_cast<uint8_t>(kBarAttr);
      }
    }
    office::TextPos c = t_.cursor();
    size_t cd = at[std::min(c.col, line.size())];
    if (c.line == v.line && cd >= v.from && cd < v.to && cd - v.from < 80) {
      cursorRow = row;
      cursorCol = static_cast<int>(cd - v.from) + 1;
    }
  }
  status(message_);
  message_.clear();
  drawKeyLine("F1 Help  F2 Save  F5 Find  F6 Next  F7 Replace  F8 Line  F9 Wrap  Esc Quit");
  if (cursorRow) {
    m.console.locate(cursorRow, cursorCol);
    m.console.showCursor(true);
  } else {
    m.console.showCursor(false);
  }
  MOUSEON();
}

void Editor::status(const std::string& message) {
  // With no backslash in the path, npos + 1 wraps to 0 and the whole path is the name.
  std::string name = path_.substr(path_.rfind('\\') + 1);
  office::TextPos c = t_.cursor();
  // Line and column are counted from 1. The column counts characters, not screen columns: after a
  // single tab at the start it reads 2.
  std::string line = " " + name + "  Line " + std::to_string(c.line + 1) + "  Col " +
                     std::to_string(c.col + 1) + (t_.overwrite ? "  OVR" : "  INS") +
                     (wrap_ ? "  Wrap" : "") +
                     (t_.encoding() == office::TextBuffer::Encoding::Utf8 ? "  UTF-8" : "") +
                     (t_.modified() ? "  Modified"
                      : isNew_      ? "  New file"
                                    : "");
  // A question too long to stand beside the place gets the row alone.
  if (!message.empty())
    line = line.size() + 3 + message.size() > 80 ? " " + message : line + "   " + message;
  line.resize(80, ' ');
  FASTPRNT(line, kStatusRow, 1, makeAttr(0, 3));
}

bool Editor::ask(const std::string& prompt, std::string& answer) {
  bool ok = promptLine(kStatusRow, prompt, answer);
  return ok;
}

// A question on the status line, answered with Y or N ('Y', 'N'); Esc gives
// up (0).
int Editor::yesNo(const std::string& question) {
  for (;;) {
    // The question is written again for every other key, so only Y, N or Esc gets out of the loop.
    status(question);
    Input in = nextInput();
    if (in.is(keys::kEsc)) return 0;
    if (int l = in.letter(); l == 'Y' || l == 'N') return l;
  }
}

bool Editor::save() {
  Dos& dos = drives();
  // Another program's change since the text was read is replaced only when
  // the user says so.
  if (!sameVersion(fileVersion(dos, path_), read_) &&
      yesNo("The file has changed on disk. Overwrite it? (Y/N)") != 'Y') {
    message_ = "Not saved";
    return false;
  }
  // On failure read_ and the modified mark stay as they were, so the changes still count as
  // unsaved and leave will ask again.
  if (int rc = saveWholeFile(dos, path_, t_.toBytes())) {
    showMessage({std::string("The file was not saved: ") + dosErrorText(rc), path_});
    return false;
  }
  // Takes the version anew after the write; otherwise the next save would take this one for
  // another program's change.
  read_ = fileVersion(dos, path_);
  t_.markSaved();
  isNew_ = false;
  message_ = "Saved";
  return true;
}

// Leaving: true when the editor may close.
bool Editor::leave() {
  if (!t_.modified()) return true;
  std::string name = path_.substr(path_.rfind('\\') + 1);
  int answer = yesNo("Save the changes to " + name + " (Y/N)?");
  // N closes without saving, and Y closes only if the save succeeded. Esc gives 0 and keeps the
  // editor open.
  return answer == 'N' || (answer == 'Y' && save());
}

std::u32string fromTyped(const std::string& s) {
  // Read as unsigned so that codes from 128 up do not turn negative before the conversion.
  std::u32string out;
  for (unsigned char c : s) out += office::TextBuffer::fromCp437(c);
  return out;
}

void Editor::findNext(bool again) {
  // Repeating a search with nothing searched for yet asks for the text as well.
  if (!again || find_.empty()) {
    std::string what;
    if (!ask("Find: ", what) || what.empty()) return;
    std::string mc;
    if (!ask("Match upper and lower case (Y/N)? ", mc)) return;
    // Stored only after both questions are answered, so giving up at the second keeps the previous
    // search.
    find_ = fromTyped(what);
    matchCase_ = !mc.empty() && (mc[0] == 'Y' || mc[0] == 'y');
  }
  if (!t_.find(find_, matchCase_)) message_ = "Not found";
}

void Editor::replace() {
  std::string what, with, how;
  if (!ask("Replace: ", what) || what.empty()) return;
  if (!ask("With: ", with)) return;
  if (!ask("Replace (A)ll or (O)ne at a time? ", how) || how.empty()) return;
  find_ = fromTyped(what);
  with_ = fromTyped(with);
  // Replacing ignores case, and so does an F6 that follows it.
  matchCase_ = false;
  // Any answer that does not start with A is taken as one at a time.
  if (how[0] == 'A' || how[0] == 'a') {
    size_t n = t_.replaceAll(find_, with_, matchCase_);
    message_ = std::to_string(n) + (n == 1 ? " replacement" : " replacements");
    return;
  }
  if (!t_.find(find_, matchCase_)) {
    message_ = "Not found";
    return;
  }
  for (;;) {
    draw();
    // Has to follow draw, which writes the status line itself and would cover the question.
    status("Replace this one (Y/N, Esc stops)?");
    Input in = nextInput();
    if (in.is(keys::kEsc)) return;
    int l = in.letter();
    if (l == 'Y') {
      // A false return from replace or find ends the round; other keys only ask again.
      if (!t_.replace(find_, with_, matchCase_)) return;
    } else if (l == 'N') {
      if (!t_.find(find_, matchCase_)) return;
    }
  }
}

void Editor::gotoLine() {
  std::string n;
  if (!ask("Go to line: ", n)) return;
  // Text that is not a number reads as 0. The refusal below quotes what was typed, not the number
  // made of it.
  size_t line = std::strtoul(n.c_str(), nullptr, 10);
  if (!t_.gotoLine(line)) message_ = "There is no line " + n;
}

// The reverse of draw: turns a screen place, counted from 1, into a text position. Below the last
// row in use it gives the end of the last line shown.
office::TextPos Editor::posAt(int row, int col) const {
  std::vector<VisualRow> rows = layout();
  int r = row - kTextTop;
  if (rows.empty()) return {0, 0};
  if (r >= static_cast<int>(rows.size())) {
    size_t last = rows.back().line;
    return {last, t_.line(last).size()};
  }
  const VisualRow& v = rows[static_cast<size_t>(std::max(r, 0))];
  size_t d = v.from + static_cast<size_t>(col - 1);
  std::vector<size_t> at = columns(t_.line(v.line));
  // Stops at the character whose columns hold d. With "a", a tab and "b", screen column 5 means d
  // = 4, which lies between 1 and 8, so the tab at index 1 is hit. Past the end of the line it
  // stops at the line's length.
  size_t i = 0;
  while (i + 1 < at.size() && at[i + 1] <= d) ++i;
  return {v.line, std::min(i, t_.line(v.line).size())};
}

// A click places the cursor; holding the button and moving marks a block
// up to where it is let go.
void Editor::click(const Input& in) {
  Machine& m = pc();
  if (in.clickRow < kTextTop || in.clickRow >= kTextTop + kTextRows) return;
  t_.moveTo(posAt(in.clickRow, in.clickCol), shiftHeld());
  while (m.mouse.buttons() & 1) {
    draw();
    m.waitEvent(-1);
    m.backend.pump(m);
    // Dragging above or below the text counts as its first or last row.
    int row = std::clamp(m.mouse.row(), kTextTop, kTextTop + kTextRows - 1);
    office::TextPos p = posAt(row, m.mouse.col());
    // Moving only on a change keeps a click with a still mouse from being treated as marking.
    if (p != t_.cursor()) t_.moveTo(p, true);
  }
}

// Returns false for Esc alone, which asks to close; run then lets leave decide. Keys without a
// meaning here are swallowed and return true.
bool Editor::key(const Input& in) {
  const bool shift = shiftHeld();
  if (in.key.size() == 2 && in.key[0] == '\0') {
    const int scan = static_cast<unsigned char>(in.key[1]);
    const std::pair<int, Move> moves[] = {{keys::kLeft, Move::Left},
                                          {keys::kRight, Move::Right},
                                          {keys::kUp, Move::Up},
                                          {keys::kDown, Move::Down},
                                          {keys::kHome, Move::Home},
                                          {keys::kEnd, Move::End},
                                          {kCtrlHome, Move::Top},
                                          {kCtrlEnd, Move::Bottom},
                                          {keys::kCtrlLeft, Move::WordLeft},
                                          {keys::kCtrlRight, Move::WordRight}};
    for (auto [s, mv] : moves)
      if (scan == s) {
        t_.move(mv, shift);
        return true;
      }
    if (scan == keys::kPgUp)
      t_.move(Move::Up, shift, kTextRows - 1);
    else if (scan == keys::kPgDn)
      t_.move(Move::Down, shift, kTextRows - 1);
    else if (scan == keys::kIns && shift) {
      fromHost(t_);
      t_.paste();
    } else if (scan == keys::kIns)
      t_.overwrite = !t_.overwrite;
    else if (scan == keys::kDel && shift) {
      copyOut(t_, true);
    } else if (scan == keys::kDel)
      t_.deleteChar();
    else if (scan == kCtrlIns) {
      copyOut(t_, false);
    } else if (scan == kF2)
      save();
    else if (scan == kF5)
      findNext(false);
    else if (scan == kF6)
      findNext(true);
    else if (scan == kF7)
      replace();
    else if (scan == kF8)
      gotoLine();
    else if (scan == kF9)
      wrap_ = !wrap_;
    return true;
  }
  if (in.key.size() != 1) return true;
  const unsigned char c = static_cast<unsigned char>(in.key[0]);
  switch (c) {
    case keys::kEsc:
      return false;
    case keys::kEnter:
      t_.newline();
      break;
    case keys::kBackspace:
      t_.backspace();
      break;
    case 24:  // Ctrl+X
      copyOut(t_, true);
      break;
    case 3:  // Ctrl+C
      copyOut(t_, false);
      break;
    case 22:  // Ctrl+V
      fromHost(t_);
      t_.paste();
      break;
    case 26:
      t_.undo();
      break;  // Ctrl+Z
    case keys::kTab:
      // The tab goes into the text as a single character; it is widened only for display.
      t_.type(U'\t');
      break;
    default:
      // Control codes with no case above are dropped, while codes from 128 up are typed as their
      // code page 437 characters.
      if (c >= 32 && c != 127) t_.type(office::TextBuffer::fromCp437(c));
  }
  return true;
}

void Editor::run() {
  drawTitleLine(path_);
  for (;;) {
    draw();
    Input in = nextInput();
    // Screen rows start at 1, so 0 here means no click.
    if (in.clickRow) {
      click(in);
    } else if (in.wheel) {
      // The wheel moves the cursor three lines a notch, and the view follows at the next draw.
      t_.move(in.wheel < 0 ? Move::Up : Move::Down, false,
              3 * static_cast<size_t>(std::abs(in.wheel)));
    } else if (!key(in) && leave()) {
      break;
    }
  }
  pc().console.showCursor(false);
  drawTitleLine();
}

}  // namespace

void NOTEPAD(const std::string& path) {
  Dos& dos = drives();
  Resolved r;
  int rc = dos.resolve(path, r);
  // Refuses directories and devices. A file that does not exist yet passes and is opened as new.
  if (rc == doserr::kOk && (r.isDir || !r.device.empty())) {
    showMessage(
        {r.isDir ? "That is a directory, not a file:" : "That is a device, not a file:", path});
    return;
  }
  if (rc != doserr::kOk) {
    showMessage({dosErrorText(rc), path});
    return;
  }
  // The version is taken before the bytes are read: a change made while
  // they are read then shows at the save.
  FileVersion version = fileVersion(dos, r.dos);
  std::string bytes;
  // A new file is not read; bytes stays empty and the editor starts on an empty text.
  if (int rc = r.exists ? readWholeFile(dos, r.dos, bytes) : doserr::kOk) {
    showMessage({std::string("The file cannot be read: ") + dosErrorText(rc), r.dos});
    return;
  }
  Editor(r.dos, office::TextBuffer::fromBytes(bytes), !r.exists, std::move(version)).run();
}

}  // namespace crv
