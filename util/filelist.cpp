/*
 * Shows a scrolling pick list in a box and returns the entry chosen with Enter, along with any
 * tags. FILELIST turns directory rows into display lines and hands them to PICKLIST, which draws
 * the box and runs a Picker over it. The Picker keeps a window top and a bar position, redraws
 * after each key, and marks the place in the list in a narrow column at the right. Entries count
 * from 1 throughout, so element 0 of the line vectors is a filler.
 */
#include "util/filelist.h"

#include <cctype>
#include <cmath>

#include "platform/dos/dosnames.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kCurrentAttr = 112;  // black on light grey

// Indicator glyphs: CP437 shows control codes 8, 25, 18 and 24 as these.
constexpr char kOnlyOne = 8;     // ◘
constexpr char kAtFirst = 25;    // ↓
constexpr char kInBetween = 18;  // ↕
constexpr char kAtLast = 24;     // ↑

std::string padTo(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// The state of one run of the list; cur = top1 + win - 1 always.
class Picker {
 public:
  // Must be built after the box is drawn, because it copies the bottom border from the screen.
  // lines, tags and longNames are kept by reference or pointer, so they have to outlive the
  // Picker.
  Picker(int top, int left, int textFg, int frameFg, int bg, int count, int rows, int width,
         const std::vector<std::string>& lines, std::string& tags,
         const std::vector<std::string>* longNames)
      : top_(top),
        left_(left),
        textFg_(textFg),
        frameFg_(frameFg),
        bg_(bg),
        count_(count),
        rows_(rows),
        width_(width),
        lines_(lines),
        tags_(tags),
        longNames_(pc().longNames ? longNames : nullptr) {
    // The bottom border as the box drew it, for an entry without a long name.
    if (longNames_)
      for (int c = left_ + 1; c <= left_ + width_ + 4; ++c)
        border_.push_back(pc().screen.at(top_ + rows_ + 1, c));
  }

  // Enter is the only way out; a key without a meaning here, Escape included, just beeps. Space
  // counts as such a key unless tagging is on.
  int run(bool tagging) {
    drawWindow();
    for (;;) {
      drawCurrent();
      drawIndicator();
      drawLongName();
      Key k = pc().waitKey();
      if (k == " " && tagging) {
        char& t = tags_[static_cast<size_t>(cur() - 1)];
        t = t == '1' ? '0' : '1';
        drawWindow();
      } else if (k == "\r") {
        return cur();
      } else if (k == keys::ext(keys::kDown)) {
        down();
      } else if (k == keys::ext(keys::kUp)) {
        up();
      } else if (k == keys::ext(keys::kHome)) {
        if (cur() == 1) {
          ERRBEEP();
          continue;
        }
        // Entry 1 is current only when both values are 1, since the current entry is their sum
        // less 1.
        win_ = top1_ = 1;
        drawWindow();
      } else if (k == keys::ext(keys::kEnd)) {
        if (cur() == count_) {
          ERRBEEP();
          continue;
        }
        if (rows_ < count_) {
          win_ = rows_;
          top1_ = count_ - rows_ + 1;
        } else {
          win_ = count_;
          top1_ = 1;
        }
        drawWindow();
      } else if (k == keys::ext(keys::kPgUp)) {
        // Paging moves the window and leaves the bar on its row. With the top at 4 and 10 rows,
        // the top would become -6, so it stops at 1 and beeps.
        top1_ -= rows_;
        if (top1_ < 1) {
          top1_ = 1;
          ERRBEEP();
        }
        drawWindow();
      } else if (k == keys::ext(keys::kPgDn)) {
        top1_ += rows_;
        // The last page must stay full: with 25 entries and 10 rows, going down from 11 gives 21,
        // which is cut to 16. PICKLIST keeps rows within the count, so the limit is at least 1.
        if (top1_ > count_ - rows_ + 1) {
          top1_ = count_ - rows_ + 1;
          ERRBEEP();
        }
        drawWindow();
      } else {
        ERRBEEP();
      }
    }
  }

 private:
  int cur() const { return top1_ + win_ - 1; }
  // Columns from the left border: marker at 1, item from 2 to width + 1, end marker at width + 2,
  // divider at width + 3, indicator at width + 4 and right border at width + 5.
  int itemRight() const { return left_ + width_ + 2; }
  int indicatorCol() const { return left_ + width_ + 4; }

  // Marker, item padded to the width, end marker.
  std::string lineOf(int n) const {
    // tags has one character per entry from index 0, while lines starts at index 1, hence the
    // different subscripts.
    bool tagged = tags_[static_cast<size_t>(n - 1)] == '1';
    const std::string& item = static_cast<size_t>(n) < lines_.size() ? lines_[n] : std::string();
    std::string s(1, tagged ? '>' : ' ');
    s += padTo(item, static_cast<size_t>(width_));
    s += tagged ? '<' : ' ';
    return s;
  }

  void drawWindow() {
    for (int k = 1; k <= rows_; ++k)
      PRINTAT(top_ + k, left_ + 1, textFg_, bg_, lineOf(top1_ + k - 1));
  }

  void drawCurrent() { FASTPRNT(lineOf(cur()), top_ + win_, left_ + 1, kCurrentAttr); }

  void drawIndicator() {
    int frameAttr = makeAttr(frameFg_ & 15, bg_);
    // Wipes the glyph from its former row first, or each move could leave one behind.
    if (indicatorRow_ > 0) FASTPRNT(" ", top_ + indicatorRow_, indicatorCol(), frameAttr);
    int pos = 1;
    if (!(count_ == 1 || (cur() == 1 && top1_ == 1))) {
      // Scales the entry number to a window row, rounding to the nearest. With 100 entries in 10
      // rows, entry 55 gives 5.5 and lands on row 6; entry 4 gives 0.4, which rounds to 0 and is
      // raised to 1.
      double perRow = static_cast<double>(count_) / rows_;
      pos = std::max(1, static_cast<int>(std::floor(cur() / perRow + 0.5)));
    }
    indicatorRow_ = pos;
    char glyph = count_ == 1       ? kOnlyOne
                 : cur() == 1      ? kAtFirst
                 : cur() == count_ ? kAtLast
                                   : kInBetween;
    FASTPRNT(std::string(1, glyph), top_ + pos, indicatorCol(), frameAttr);
  }

  // The highlighted entry's long name on the bottom border, between its
  // corners; the border as it was when the entry has none.
  void drawLongName() {
    if (!longNames_) return;
    const size_t n = static_cast<size_t>(cur());
    const std::string name = n < longNames_->size() ? (*longNames_)[n] : std::string();
    if (name == shownLong_) return;
    shownLong_ = name;
    const int row = top_ + rows_ + 1;
    // The saved border goes back before a new name is written, so a shorter name leaves no rest of
    // a longer one.
    for (size_t i = 0; i < border_.size(); ++i)
      pc().screen.at(row, left_ + 1 + static_cast<int>(i)) = border_[i];
    if (name.empty()) return;
    const size_t room = border_.size() - 2;  // a border character kept either side
    std::string text = " " + name + " ";
    // With width 14 the border has 18 cells and room is 16: a name of 20 characters keeps its
    // first 14, with a blank on either side.
    if (text.size() > room) text = text.substr(0, room - 1) + " ";
    FASTPRNT(text, row, left_ + 2, makeAttr(frameFg_ & 15, bg_));
  }

  // The current line back in the item colours before the bar moves on.
  void uncurrent() { FASTPRNT(lineOf(cur()), top_ + win_, left_ + 1, makeAttr(textFg_, bg_)); }

  void down() {
    if (cur() == count_) {
      ERRBEEP();
      return;
    }
    // Has to come before win_ changes, because it repaints the line that cur() still points to.
    uncurrent();
    // At the bottom edge the bar stays and the window moves one entry on. The scroll leaves a
    // blank row, which drawCurrent fills on the next pass of the loop; it stops at the end marker,
    // so the indicator column does not move.
    if (++win_ > rows_) {
      win_ = rows_;
      ++top1_;
      SCROLLWIN(top_ + 1, left_ + 1, top_ + rows_, itemRight(), 1, 1, "");
    }
  }

  void up() {
    if (cur() == 1) {
      ERRBEEP();
      return;
    }
    uncurrent();
    if (--win_ < 1) {
      win_ = 1;
      --top1_;
      SCROLLWIN(top_ + 1, left_ + 1, top_ + rows_, itemRight(), 1, -1, "");
    }
  }

  int top_, left_, textFg_, frameFg_, bg_, count_, rows_, width_;
  const std::vector<std::string>& lines_;
  std::string& tags_;
  int win_ = 1, top1_ = 1;
  int indicatorRow_ = 0;                       // 0: none drawn yet
  const std::vector<std::string>* longNames_;  // nullptr: none shown
  std::vector<Cell> border_;                   // the bottom border inside its corners
  std::string shownLong_;                      // the long name on it now
};

struct Layout {
  int width;
  const char* heading;
};

// The widths are the sums of the fields in displayLine: 12 + 2 + 7 = 21 for name and size, 24 more
// for date and time, and 8 more for the attributes.
Layout layoutOf(int format) {
  switch (format) {
    case 1:
      return {21, "[FileName  -  Size]"};
    case 2:
      return {45, "[FileName  -   Size   -   Date   -   Time]"};
    case 3:
      return {53, "[FileName  -   Size   -   Date   -   Time  -   Attr]"};
    default:
      return {14, "[FileName]"};
  }
}

std::string displayLine(const std::array<std::string, 6>& row, int format) {
  if (format < 1 || format > 3) return row[kDirName];
  std::string s = row[kDirName] + "  " + sizeField(row[kDirSize], row[kDirAttr]);
  if (format >= 2) s += "  " + row[kDirDate] + "  " + row[kDirTime];
  if (format == 3) s += "  " + row[kDirAttr];
  return s;
}

}  // namespace

// The attributes decide first: a directory or volume label shows its tag whatever the size text
// says.
std::string sizeField(const std::string& sizeText, const std::string& attrText) {
  if (attrText.find('D') != std::string::npos) return "  <DIR>";
  if (attrText.find('V') != std::string::npos) return "  <VOL>";
  size_t b = sizeText.find_first_not_of(' ');
  std::string digits = b == std::string::npos ? std::string() : sizeText.substr(b);
  if (digits.size() > 7) {
    // Too wide for the column: scale by 1024 until six digits and a unit fit.
    unsigned long long n = std::strtoull(digits.c_str(), nullptr, 10);
    const char* units = "KMGT";
    int u = 0;
    n /= 1024;
    // 12345678 has eight digits and becomes 12056K after one division; larger values go on to the
    // next unit.
    while (n > 999999 && u < 3) {
      n /= 1024;
      ++u;
    }
    digits = std::to_string(n) + units[u];
  }
  // The min keeps the subtraction from wrapping around should the text be longer than 7.
  return std::string(7 - std::min<size_t>(7, digits.size()), ' ') + digits;
}

void PICKLIST(int top, int left, int textFg, int frameFg, int bg, int style, int count, int rows,
              int width, const std::vector<std::string>& lines, std::string_view title,
              int& selected, std::string& tags, const std::vector<std::string>* longNames) {
  // tags carries the request in and the marks out, so it must be read before the next line
  // overwrites it.
  bool tagging = dosUpper(tags) == "Y";
  tags.assign(static_cast<size_t>(std::max(0, count)), '0');
  if (count < 1) return;  // nothing to pick from; Enter could never be pressed on an entry
  if (count < rows) rows = count;
  if (rows < 1) rows = 1;

  DRAWBOX(top, left, top + rows + 1, left + width + 5, style, frameFg, bg, title);
  DIVIDER(top, left + width + 3, top + rows + 1, left + width + 3, verticalDividerFor(style),
          frameFg, bg);

  Picker picker(top, left, textFg, frameFg, bg, count, rows, width, lines, tags, longNames);
  selected = picker.run(tagging);
}

void FILELIST(int top, int left, int textFg, int frameFg, int bg, int style, int format, int rows,
              const DirTable& entries, int& selected, std::string& tags) {
  // An empty table returns at once, leaving selected and tags as the caller had them.
  if (entries.size() < 2 || entries[1][kDirName].empty()) return;
  std::vector<std::string> lines(1), longNames(1);
  for (size_t n = 1; n < entries.size() && n <= 255; ++n) {
    lines.push_back(displayLine(entries[n], format));
    longNames.push_back(entries[n][kDirLong]);
    // The first empty name ends the list, so rows after a gap are not shown.
    if (n + 1 >= entries.size() || entries[n + 1][kDirName].empty()) break;
  }
  int count = static_cast<int>(lines.size()) - 1;
  if (rows > count) rows = count;
  Layout layout = layoutOf(format);
  PICKLIST(top, left, textFg, frameFg, bg, style, count, rows, layout.width, lines, layout.heading,
           selected, tags, &longNames);
}

}  // namespace crv
