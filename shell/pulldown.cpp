/*
 * Draws a menu bar with drop-down boxes and follows mouse and keyboard until something is chosen
 * or the menu is given up. PULLDOWN builds one Activation for each call; its run works out the
 * title and entry texts and positions, then polls, handing the input of a pass to press, release
 * and keyPress in that order until one of them ends the loop. These three share the current title
 * and entry, the open flag and the click count. A box opens through OPENWIN, whose SAVEWIN pushes
 * the covered cells on a WindowStack, and closes through RESTWIN, which pops them.
 */
#include "shell/pulldown.h"

#include <algorithm>
#include <vector>

#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "util/fastprnt.h"

namespace crv {

namespace {

// Code page 437 line characters.
constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9';
constexpr char kVertical = '\xB3', kHorizontal = '\xC4', kTeeRight = '\xC3', kTeeLeft = '\xB4';

constexpr int kShadowAttr = 8;  // dark grey on black
constexpr int kMaxTitles = MenuTable::kMenus;

}  // namespace

// Pushes the window's cells row by row, clipped to the screen. Returns false with the stack
// unchanged when clipping leaves nothing or the words do not fit; 3 rows of 10 columns need 30 + 4
// words.
bool SAVEWIN(int top, int left, int bottom, int right, WindowStack& stack) {
  Screen& s = pc().screen;
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, s.rows());
  right = std::min(right, s.cols());
  if (bottom < top || right < left) return false;
  int cells = (bottom - top + 1) * (right - left + 1);
  // The corners go after the cells, so that a pop finds them at the top.
  if (stack.used + cells + 4 > WindowStack::kWords) return false;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      const Cell& cell = s.at(r, c);
      // Character in the low byte, attribute in the high one: 'A' (0x41) in 0x1F is stored as
      // 0x1F41.
      stack.words[stack.used++] = static_cast<uint16_t>(cell.ch | (cell.attr << 8));
    }
  // These are the clipped corners, so RESTWIN computes the same number of cells as was pushed.
  for (int v : {top, left, bottom, right}) stack.words[stack.used++] = static_cast<uint16_t>(v);
  return true;
}

void RESTWIN(WindowStack& stack) {
  // With nothing saved this does nothing, which lets closeBox be called when no box is open.
  if (stack.used < 4) return;
  Screen& s = pc().screen;
  // Popped in the reverse of the order in which SAVEWIN pushed them.
  int right = stack.words[--stack.used];
  int bottom = stack.words[--stack.used];
  int left = stack.words[--stack.used];
  int top = stack.words[--stack.used];
  // Steps back over the cells to the first one, then reads forward from there; the popped words
  // are free for the next push.
  stack.used -= (bottom - top + 1) * (right - left + 1);
  int at = stack.used;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      // The word is taken before the range test, so a cell that is now off the screen is skipped
      // without shifting the ones after it.
      uint16_t w = stack.words[at++];
      if (s.inside(r, c))
        s.at(r, c) = Cell{static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
    }
}

bool OPENWIN(const std::string& title, int titlePos, int top, int left, int bottom, int right,
             int colour, int /*frameStyle*/, int /*shadowPos*/, int /*sound*/, WindowStack& stack) {
  // One more row and two more columns are saved for the shadow. Nothing has been drawn yet when
  // this fails.
  if (!SAVEWIN(top, left, bottom + 1, right + 2, stack)) return false;
  // The columns between the side lines: left 10 and right 20 give 9.
  size_t inner = static_cast<size_t>(std::max(0, right - left - 1));
  FASTPRNT(kTopLeft + std::string(inner, kHorizontal) + kTopRight, top, left, colour);
  std::string middle = kVertical + std::string(inner, ' ') + kVertical;
  for (int r = top + 1; r < bottom; ++r) FASTPRNT(middle, r, left, colour);
  FASTPRNT(kBottomLeft + std::string(inner, kHorizontal) + kBottomRight, bottom, left, colour);
  if (!title.empty()) FASTPRNT(title, top, left + titlePos, colour);
  // The shadow passes an attribute and no character, so the text under it stays. It begins two
  // columns right of the box's left edge and one row below its top.
  for (int c = left + 2; c <= right + 2; ++c) SETATTR1(bottom + 1, c, kShadowAttr);
  for (int r = top + 1; r <= bottom + 1; ++r) {
    SETATTR1(r, right + 1, kShadowAttr);
    SETATTR1(r, right + 2, kShadowAttr);
  }
  return true;
}

// With mouseFlag 0 the arguments come back unchanged, so callers preset them to the values that
// mean no mouse activity.
void MOUSEDRV(int& fn, int& b, int& c, int& d, int mouseFlag) {
  if (mouseFlag == 0) return;
  pc().mouse.call(fn, b, c, d);
}

// The segments are those of PC text memory: B000 for monochrome, B800 for colour.
void VIDEOTYPE(int& adapter, int& segment) {
  adapter = pc().backend.monochrome() ? 0 : 4;
  segment = adapter <= 1 ? 0xB000 : 0xB800;
}

namespace {

// kGoOn keeps run polling, the other two end it; kCancel also makes the reported item 0.
enum class Outcome { kGoOn, kChoice, kCancel };

// One use of the menu. It keeps references to the bar text and the table, so both must outlive it.
// run is for a single call on an object, because deriveTitles appends to the title vectors.
class Activation {
 public:
  Activation(const std::string& bar, int barRow, int barCol, int normal, int hot, int highlight,
             int disabled, MenuTable& t, int mouseFlag, int closeFlag, int soundFlag)
      : bar_(bar),
        barRow_(barRow),
        barCol_(barCol),
        normal_(normal),
        highlight_(highlight),
        disabled_(disabled),
        hotOther_((normal & 0xF0) + (hot & 0x0F)),
        hotCurrent_((highlight & 0xF0) + (hot & 0x0F)),
        t_(t),
        mouseFlag_(mouseFlag),
        closeFlag_(closeFlag),
        soundFlag_(soundFlag) {}

  bool run(int startMenu, int& menu, int& item);

 private:
  // Mouse driver calls; b is cleared first so that with the mouse flag 0 the
  // status reads as no button and the counters as nothing counted.
  void mouse(int fn) {
    int b = 0, c = 0, d = 0;
    MOUSEDRV(fn, b, c, d, mouseFlag_);
  }
  // Function 3 returns the buttons in b and the position in c and d. These are preset with the
  // last position, so without a mouse the pointer stays where it was.
  int mouseStatus() {
    int fn = 3, b = 0, c = x_, d = y_;
    MOUSEDRV(fn, b, c, d, mouseFlag_);
    x_ = c;
    y_ = d;
    return b;
  }
  // Read (and so reset) a button's release or press counter.
  int releases(int button) { return counter(6, button); }
  int presses(int button) { return counter(5, button); }
  // b carries the button number in and the count out. Without a driver call it would still hold
  // the button number, and button 1 would read as one event; hence the explicit 0.
  int counter(int fn, int button) {
    int b = button, c = 0, d = 0;
    MOUSEDRV(fn, b, c, d, mouseFlag_);
    return mouseFlag_ == 0 ? 0 : b;
  }
  // The driver counts 8 units to a character cell: x = 632 is 632 / 8 + 1 = column 80.
  int pointerCol() const { return x_ / 8 + 1; }
  int pointerRow() const { return y_ / 8 + 1; }
  // A drawing step that hides the pointer shows it again before it returns; keep the two calls
  // paired.
  void hidePointer() { mouse(2); }
  void showPointer() { mouse(1); }
  void waitNoButton();

  void deriveTitles();
  void deriveEntries();
  // cur_ can be out of range until highlightTitle wraps it; 0 entries then keeps the loops off the
  // arrays.
  int entries() const { return cur_ >= 1 && cur_ <= titleCount() ? count_[cur_] : 0; }
  int titleCount() const { return static_cast<int>(titlePos_.size()); }
  int titleCol(int m) const { return titlePos_[m - 1] + barCol_ - 1; }
  // Entry texts are stored with a leading blank, so the '~' that marks a separator is at index 1.
  bool separator(int k) const {
    const std::string& d = display_[cur_][k];
    return d.size() >= 2 && d[1] == '~';
  }
  int entryColour(int k) const { return t_.ItemOn[cur_][k] == 0 ? disabled_ : normal_; }
  void writeEntry(int k, int attr) { FASTPRNT(display_[cur_][k], top_ + k, left_ + 1, attr); }
  // The entry rows without the top and bottom border, but with both side lines.
  bool insideBox(int row, int col) const {
    return open_ == 1 && row >= top_ + 1 && row <= top_ + entries() && col >= left_ &&
           col <= right_;
  }

  // Drawing steps.
  void highlightTitle();
  void paintBarHotLetters(bool keyboardColouring);
  void openBox();
  void moveHighlight();
  void paintEntryHotLetters();
  void clearEntryHighlight();
  void refusal();
  void closeBox() { RESTWIN(stack_); }

  Outcome press(int state, bool releasedThisPass);
  Outcome release(bool releasedThisPass);
  Outcome keyPress(const Key& key);

  const std::string& bar_;
  // The hot colours join two attributes, the background of the title or entry and the foreground
  // of hot: normal 0x70 with hot 0x04 gives 0x74.
  int barRow_, barCol_, normal_, highlight_, disabled_, hotOther_, hotCurrent_;
  MenuTable& t_;
  int mouseFlag_, closeFlag_, soundFlag_;

  std::vector<int> titlePos_;  // position in the bar text of each title's first letter
  std::vector<int> titleLen_;  // span length: the letters plus one column each side
  std::array<std::array<std::string, MenuTable::kEntries + 1>, MenuTable::kMenus + 1> display_;
  std::array<int, MenuTable::kMenus + 1> count_{}, width_{};

  // The prev values name what the next highlight step repaints in its normal colour. curEntry_ is
  // 0 while no entry is highlighted.
  int cur_ = 0, prev_ = 0, curEntry_ = 0, prevEntry_ = 0;
  // click_ tells the release that ends an opening press from later ones; release shows the
  // counting.
  int open_ = 0, click_ = 0;
  int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
  int x_ = 0, y_ = 0;
  WindowStack stack_;
};

void Activation::deriveTitles() {
  // A blank followed by a non-blank starts a title at the next position.
  for (size_t p = 1; p + 1 <= bar_.size() && titleCount() < kMaxTitles; ++p) {
    if (bar_[p - 1] == ' ' && bar_[p] != ' ') {
      size_t end = bar_.find(' ', p);
      if (end == std::string::npos) end = bar_.size();
      // Positions count from 1, p from 0. In " File  Exit " File gets position 2 and length 4 + 2
      // = 6. A title needs a blank before it, so a word at the very start of the bar is not found.
      titlePos_.push_back(static_cast<int>(p) + 1);
      titleLen_.push_back(static_cast<int>(end - p) + 2);
    }
  }
}

void Activation::deriveEntries() {
  for (int m = 1; m <= MenuTable::kMenus; ++m) {
    // The table holds 15 entries a menu, and a box must fit between the
    // first column and column 78.
    int count = count_[m] = std::clamp(t_.ItemCount[m], 0, MenuTable::kEntries);
    width_[m] = std::clamp(t_.BoxWidth[m], 0, 76);
    for (int k = 1; k <= count; ++k) {
      // A reference: the trimming changes the caller's table. keyPress reads the same trimmed
      // text, so ItemHot counts from its first non-blank character.
      std::string& text = t_.ItemText[m][k];
      size_t b = text.find_first_not_of(' ');
      text = b == std::string::npos ? std::string()
                                    : text.substr(b, text.find_last_not_of(' ') - b + 1);
      int width = width_[m];
      // The text goes in after one blank and is cut to fit: width 10 turns "Copy" into a blank,
      // the four letters and five blanks.
      std::string shown(static_cast<size_t>(width), ' ');
      if (width > 1)
        shown.replace(1, std::min(text.size(), static_cast<size_t>(width - 1)),
                      text.substr(0, static_cast<size_t>(width - 1)));
      display_[m][k] = shown;
      // With ItemHot 0 a separator gets no coloured letter and no key can choose it.
      if (!text.empty() && text[0] == '~') {
        t_.ItemHot[m][k] = 0;
        t_.ItemMark[m][k] = 0;
        t_.ItemOn[m][k] = 1;
      }
    }
  }
}

// B1: the bar wraps both ways; the previous title goes back to normal.
void Activation::highlightTitle() {
  if (titleCount() == 0) return;
  if (cur_ < 1) cur_ = titleCount();
  if (cur_ > titleCount()) cur_ = 1;
  hidePointer();
  auto span = [&](int m, int attr) {
    // For position 2 and length 6 the span is " File ", with a blank on each side. substr stops at
    // the end of the bar, so a last title without a trailing blank gets a shorter span.
    int start = titlePos_[m - 1] - 2;  // one position before the title
    FASTPRNT(std::string_view(bar_).substr(static_cast<size_t>(start),
                                           static_cast<size_t>(titleLen_[m - 1])),
             barRow_, titleCol(m) - 1, attr);
  };
  // The previous title is painted first, so the highlight wins when both are the same title.
  if (prev_ >= 1 && prev_ <= titleCount()) span(prev_, normal_);
  span(cur_, highlight_);
  showPointer();
}

// B2: keyboard colouring shows the hot letters in colour; plain colouring
// gives them the colour of their title.
void Activation::paintBarHotLetters(bool keyboardColouring) {
  hidePointer();
  for (int m = 1; m <= titleCount(); ++m) {
    int attr = m == cur_ ? (keyboardColouring ? hotCurrent_ : highlight_)
                         : (keyboardColouring ? hotOther_ : normal_);
    // TitleHot counts from 1 at the title's first letter. highlightTitle rewrites whole titles, so
    // keyboard colouring has to come after it.
    SETATTR1(barRow_, titleCol(m) + t_.TitleHot[m] - 1, attr);
  }
  showPointer();
}

// B3
void Activation::openBox() {
  hidePointer();
  // The old box is put back before the new one saves its background; otherwise the new one would
  // save cells of the old box.
  closeBox();
  int title = std::clamp(cur_, 1, std::max(1, titleCount()));
  top_ = barRow_ + 1;
  left_ = titleCount() ? titleCol(title) - 1 : barCol_;
  // With the bar on row 1 and three entries, the top border is row 2, the entries are rows 3 to 5
  // and the bottom border is row 6.
  bottom_ = top_ + entries() + 1;
  right_ = left_ + width_[title] + 1;
  // Moves the box left until it ends at column 78, which leaves 79 and 80 for the shadow: left 70
  // and width 20 end at 91, so left becomes 57.
  if (right_ > 78) {
    left_ -= right_ - 78;
    right_ = 78;
  }
  // A title without entries gets no box, though its coordinates are set.
  if (entries() > 0 && OPENWIN("", 0, top_, left_, bottom_, right_, normal_, 2, 4, 0, stack_)) {
    for (int k = 1; k <= entries(); ++k) {
      if (separator(k))
        FASTPRNT(kTeeRight + std::string(static_cast<size_t>(width_[cur_]), kHorizontal) + kTeeLeft,
                 top_ + k, left_, normal_);
      else
        writeEntry(k, entryColour(k));
    }
  }
  prevEntry_ = 1;
  showPointer();
}

// B4: entries wrap both ways; separators are never highlighted.
void Activation::moveHighlight() {
  int n = entries();
  if (curEntry_ > n) curEntry_ = 1;
  if (curEntry_ < 1) curEntry_ = n;
  hidePointer();
  if (prevEntry_ >= 1 && prevEntry_ <= n && !separator(prevEntry_))
    writeEntry(prevEntry_, entryColour(prevEntry_));
  if (curEntry_ >= 1 && !separator(curEntry_)) writeEntry(curEntry_, highlight_);
  showPointer();
  // Comes last because writeEntry repaints the whole row, hot letter included.
  paintEntryHotLetters();
}

// B5
void Activation::paintEntryHotLetters() {
  hidePointer();
  for (int k = 1; k <= entries(); ++k) {
    if (t_.ItemOn[cur_][k] != 1 || t_.ItemHot[cur_][k] == 0) continue;
    int attr = (curEntry_ > 0 && k == curEntry_) ? hotCurrent_ : hotOther_;
    // The entry's leading blank is at left_ + 1, so hot position 1 falls on left_ + 2, the first
    // letter.
    SETATTR1(top_ + k, left_ + 1 + t_.ItemHot[cur_][k], attr);
  }
  showPointer();
}

// B6
void Activation::clearEntryHighlight() {
  hidePointer();
  if (curEntry_ >= 1 && curEntry_ <= entries() && !separator(curEntry_))
    writeEntry(curEntry_, entryColour(curEntry_));
  showPointer();
  prevEntry_ = 1;
  // Reset before the hot letters are painted, so the former entry's letter gets the normal
  // background again.
  curEntry_ = 0;
  paintEntryHotLetters();
}

// B7: 0.2 and 0.3 timer ticks, about 11 and 16 ms.
void Activation::refusal() {
  if (soundFlag_ == 0) return;
  pc().speaker.sound(700, 0.2);
  pc().speaker.sound(880, 0.3);
}

// Until no button is down. A terminal can lose a release (on a focus change
// or a pane switch), so a key or a new press ends the wait too: nothing may
// keep the desktop waiting for a release that is not coming. The key stays
// in the buffer for whoever reads next.
void Activation::waitNoButton() {
  // Reading the counters clears them, so the loop counts only presses made from here on.
  presses(0);
  presses(1);
  while (mouseStatus() != 0) {
    if (pc().keyWaiting() || presses(0) + presses(1) > 0) return;
    pc().waitEvent();
  }
}

// D: the left button alone, or the right button alone.
Outcome Activation::press(int state, bool releasedThisPass) {
  if (state == 2) {
    refusal();
    return Outcome::kCancel;
  }
  if (state != 1) return Outcome::kGoOn;
  int row = pointerRow(), col = pointerCol();
  if (row == barRow_) {
    for (int m = 1; m <= titleCount(); ++m) {
      int start = titleCol(m) - 1;
      if (col < start || col > start + titleLen_[m - 1] - 1) continue;
      bool wasCurrent = m == cur_;
      prev_ = cur_;
      cur_ = m;
      // Three cases: no box is open, so this title's opens; another title is current, so the box
      // moves here; or the open title is pressed again, which takes the highlight off its entries.
      if (open_ == 0) {
        click_ = 1;
        open_ = 1;
        highlightTitle();
        paintBarHotLetters(false);
        openBox();
        paintEntryHotLetters();
      } else if (!wasCurrent) {
        click_ = 1;
        highlightTitle();
        openBox();
        paintEntryHotLetters();
      } else {
        if (curEntry_ > 0 && entries() > 0) clearEntryHighlight();
        curEntry_ = 0;
      }
    }
    return Outcome::kGoOn;
  }
  if (insideBox(row, col)) {
    // This runs on each pass with the left button held, so dragging moves the highlight; it is
    // repainted only when the row changes.
    prevEntry_ = curEntry_;
    curEntry_ = row - top_;
    if (curEntry_ != prevEntry_) moveHighlight();
    return Outcome::kGoOn;
  }
  if (row == barRow_ + 1) return Outcome::kGoOn;  // the box's top border
  // Holding the button outside the box does not cancel by itself; a release must have been counted
  // in the same pass.
  if (open_ == 1 && releasedThisPass) {
    refusal();
    return Outcome::kCancel;
  }
  return Outcome::kGoOn;
}

// E: a counted release of the left button.
Outcome Activation::release(bool releasedThisPass) {
  // run has already read, and so cleared, the counter for this pass and hands the result over; the
  // new read catches a release since then.
  bool released = releases(0) > 0 || releasedThisPass;
  if (!released) return Outcome::kGoOn;
  // The opening press set 1, so its release makes 2 and the next release 4. A box opened from the
  // keyboard starts at 0 and stays there. Only 2 leaves the box open when the pointer is on the
  // bar.
  click_ *= 2;
  int row = pointerRow(), col = pointerCol();
  Outcome result = Outcome::kGoOn;
  auto abandon = [&] {
    click_ = 0;
    closeBox();
    open_ = 0;
    refusal();
    result = Outcome::kCancel;
  };
  if (click_ == 2) {
    if (row == barRow_ && open_ == 1) {
      curEntry_ = 1;
      paintBarHotLetters(false);
      // A title without entries is itself the command.
      if (entries() == 0)
        result = Outcome::kChoice;
      else
        moveHighlight();
    } else if (insideBox(row, col)) {
      result = Outcome::kChoice;
    } else if (open_ == 1) {
      abandon();
    }
  } else {
    if (row == barRow_ && open_ == 1) {
      // A second click on the open box's title closes it, silently.
      open_ = 0;
      click_ = 0;
      closeBox();
      result = Outcome::kCancel;
    } else if (insideBox(row, col)) {
      result = Outcome::kChoice;
    } else if (open_ == 1) {
      abandon();
    }
  }
  // Another button may still be down, and the next pass would take it for a new press.
  waitNoButton();
  return result;
}

// F
Outcome Activation::keyPress(const Key& key) {
  if (key == "\r") {
    // With the box closed, Enter opens it; it chooses at once only when the title has no entries.
    if (open_ == 1 || entries() == 0) return Outcome::kChoice;
    openBox();
    open_ = 1;
    curEntry_ = 1;
    paintBarHotLetters(false);
    moveHighlight();
    return Outcome::kGoOn;
  }
  // run passes only non-empty keys, so key[0] exists. Cursor keys have a zero byte before their
  // code.
  bool extended = key.size() == 2 && key[0] == '\0';
  int code = static_cast<unsigned char>(extended ? key[1] : key[0]);
  if (extended && (code == keys::kRight || code == keys::kLeft)) {
    prev_ = cur_;
    cur_ += code == keys::kRight ? 1 : -1;
    // Must come before the box is opened, because it wraps cur_ into range.
    highlightTitle();
    if (open_ == 0) {
      paintBarHotLetters(true);
    } else {
      curEntry_ = 1;
      if (entries() > 0) {
        openBox();
        moveHighlight();
      } else {
        // open_ stays 1 although no box is shown, so moving on to a title with entries opens its
        // box straight away.
        closeBox();
      }
    }
    return Outcome::kGoOn;
  }
  if (extended && open_ == 1 && (code == keys::kDown || code == keys::kUp)) {
    int n = entries();
    if (n == 0) return Outcome::kGoOn;
    int step = code == keys::kDown ? 1 : -1;
    prevEntry_ = curEntry_;
    curEntry_ += step;
    // Steps over a separator: Down from 6 with a separator at 7 lands on 8. One step is enough as
    // long as the table has no two separators in a row. The range test guards the lookup;
    // moveHighlight does the wrapping.
    if (curEntry_ >= 1 && curEntry_ <= n && separator(curEntry_)) curEntry_ += step;
    moveHighlight();
    return Outcome::kGoOn;
  }
  if (!extended && code == keys::kEsc) {
    if (open_ == 0) return Outcome::kCancel;
    open_ = 0;
    closeBox();
    highlightTitle();
    refusal();
    return Outcome::kCancel;
  }
  if (!extended) {
    auto upper = [](int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
    int want = upper(code);
    if (open_ == 0) {
      for (int m = 1; m <= titleCount(); ++m) {
        // Both values count from 1, the index from 0: position 2 with hot letter 1 gives 1, the
        // title's first letter.
        size_t at = static_cast<size_t>(titlePos_[m - 1] + t_.TitleHot[m] - 2);
        if (at >= bar_.size() || upper(static_cast<unsigned char>(bar_[at])) != want) continue;
        prev_ = cur_;
        cur_ = m;
        curEntry_ = 1;
        bool hasEntries = entries() > 0;
        if (hasEntries) openBox();
        open_ = 1;
        paintBarHotLetters(false);
        highlightTitle();
        // curEntry_ is 1 here, but with 0 entries run reports item 0.
        if (!hasEntries) return Outcome::kChoice;
        moveHighlight();
        return Outcome::kGoOn;
      }
    } else {
      for (int k = 1; k <= entries(); ++k) {
        int h = t_.ItemHot[cur_][k];
        const std::string& text = t_.ItemText[cur_][k];
        // Passes over entries without a hot letter, entries not switched on and positions beyond
        // the text.
        if (h == 0 || t_.ItemOn[cur_][k] != 1 || h > static_cast<int>(text.size())) continue;
        if (upper(static_cast<unsigned char>(text[static_cast<size_t>(h - 1)])) != want) continue;
        prevEntry_ = curEntry_;
        curEntry_ = k;
        moveHighlight();
        return Outcome::kChoice;
      }
    }
  }
  refusal();
  return Outcome::kGoOn;
}

bool Activation::run(int startMenu, int& menu, int& item) {
  Keyboard& kb = pc().keyboard;

  // A: the button state at entry tells a click from a keyboard opening.
  int entryState = mouseStatus();
  // Reading the press and release counters empties them, so clicks made before this call do not
  // count.
  mouse(5);
  releases(0);
  releases(1);
  hidePointer();
  int adapter = 0, segment = 0;
  VIDEOTYPE(adapter, segment);  // one screen buffer serves both segments here
  FASTPRNT(bar_, barRow_, barCol_, normal_);
  deriveTitles();
  deriveEntries();
  cur_ = startMenu;
  // With a button down at entry the highlight is left to press, which finds the title under the
  // pointer.
  if (entryState == 0) {
    highlightTitle();
    paintBarHotLetters(true);
  }
  showPointer();

  // C: the polling loop. A pass that finds nothing waits for the next event.
  Outcome outcome = Outcome::kGoOn;
  bool firstPass = true;
  int lastState = -1, lastRow = 0, lastCol = 0;
  while (outcome == Outcome::kGoOn) {
    kb.shift17() &= static_cast<uint8_t>(~Keyboard::kAltBit);
    kb.shift18() = 0;
    Key key = pc().inkey();
    bool releasedThisPass = releases(0) > 0;
    // The first pass uses the state read at entry, so a click that ended in the meantime still
    // opens its menu.
    int state = (firstPass && entryState != 0) ? entryState : mouseStatus();
    firstPass = false;
    if (key.empty() && !releasedThisPass && state == 0) {
      lastState = 0;
      pc().waitEvent();
      continue;
    }
    // press goes first, so that the title or entry under a held button is current before release
    // and the key are judged.
    outcome = press(state, releasedThisPass);
    if (outcome == Outcome::kGoOn) outcome = release(releasedThisPass);
    if (outcome == Outcome::kGoOn && !key.empty()) outcome = keyPress(key);
    // With a button held and nothing new, the pass just made repeats what the
    // previous one did: wait for the pointer to move or a button to change.
    bool same = state == lastState && pointerRow() == lastRow && pointerCol() == lastCol;
    lastState = state;
    lastRow = pointerRow();
    lastCol = pointerCol();
    if (outcome == Outcome::kGoOn && key.empty() && !releasedThisPass && same) pc().waitEvent();
  }

  // G
  click_ = 0;
  hidePointer();
  menu = cur_;
  // Item 0 means no entry. Releasing the button on a separator is still a choice, so the result is
  // true with item 0.
  int n = entries();
  item = curEntry_;
  if (outcome == Outcome::kCancel || curEntry_ > n || curEntry_ < 0 ||
      (curEntry_ >= 1 && separator(curEntry_)))
    item = 0;
  // With another flag value an open box stays on the screen, and its saved cells go when the
  // object does.
  if (closeFlag_ == 1) closeBox();
  showPointer();
  releases(0);
  releases(1);
  // Waits out the click that ended the menu, so the caller does not start with the button still
  // down.
  waitNoButton();
  return outcome == Outcome::kChoice;
}

}  // namespace

// menu is set on a cancel too, to the title that was current; the result is true only for a
// choice. The table comes back with its texts trimmed.
bool PULLDOWN(const std::string& barText, int barRow, int barCol, int normalColour, int hotColour,
              int highlightColour, int disabledColour, MenuTable& table, int mouseFlag,
              int closeFlag, int startMenu, int /*shadowPos*/, int soundFlag, int& menu,
              int& item) {
  Activation a(barText, barRow, barCol, normalColour, hotColour, highlightColour, disabledColour,
               table, mouseFlag, closeFlag, soundFlag);
  return a.run(startMenu, menu, item);
}

}  // namespace crv
