#include "platform/prompt/lineedit.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/pc/machine.h"

namespace crv {

void CommandHistory::add(const std::string& line) {
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  if (!lines_.empty() && lines_.back() == line) return;
  lines_.push_back(line);
  if (lines_.size() > kMaxLines) lines_.erase(lines_.begin());
}

CommandHistory& sessionHistory() {
  static CommandHistory history;
  return history;
}

LineEditor::LineEditor(std::string tmpl, const CommandHistory* history)
    : template_(std::move(tmpl)),
      history_(history),
      historyPos_(history ? history->lines().size() : 0) {}

void LineEditor::put(char c) {
  if (insert_ || cursor_ == text_.size()) {
    if (text_.size() >= kMaxLength) return;
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), c);
  } else {
    text_[cursor_] = c;
  }
  ++cursor_;
  // Typing over the line moves through the template with it; inserting
  // leaves the template where it was, as DOS does.
  if (!insert_) ++templatePos_;
}

void LineEditor::copyTemplate() {
  if (templatePos_ >= template_.size()) return;
  bool ins = insert_;
  insert_ = false;
  put(template_[templatePos_]);
  insert_ = ins;
}

void LineEditor::recall(size_t i) {
  historyPos_ = i;
  text_ = i < history_->lines().size() ? history_->lines()[i] : std::string();
  if (text_.size() > kMaxLength) text_.resize(kMaxLength);
  cursor_ = text_.size();
  templatePos_ = cursor_;
}

LineEditor::Outcome LineEditor::numberKey(const Key& k) {
  if (k == keys::ch(3) || k == keys::ext(0)) {  // Ctrl+C, Ctrl+Break: the whole line goes
    askingNumber_ = false;
    return Outcome::kCancel;
  }
  if (k.size() != 1) return Outcome::kEditing;
  const unsigned char c = static_cast<unsigned char>(k[0]);
  if (c >= '0' && c <= '9') {
    if (number_.size() < 3) number_ += static_cast<char>(c);
  } else if (c == keys::kBackspace) {
    if (!number_.empty()) number_.pop_back();
  } else if (c == keys::kEsc) {
    askingNumber_ = false;
  } else if (c == keys::kEnter) {
    askingNumber_ = false;
    const size_t n = number_.empty() ? 0 : std::stoul(number_);
    if (n >= 1 && n <= history_->lines().size()) recall(n - 1);
  }
  return Outcome::kEditing;
}

LineEditor::Outcome LineEditor::key(const Key& k) {
  if (askingNumber_) return numberKey(k);
  auto isWord = [&](size_t i) { return text_[i] != ' ' && text_[i] != '\t'; };
  if (k.size() == 2 && k[0] == '\0') {
    size_t n = history_ ? history_->lines().size() : 0;
    switch (static_cast<unsigned char>(k[1])) {
      case 0:  // Ctrl+Break
        return Outcome::kCancel;
      case keys::kF1:
      case keys::kRight:
        if (cursor_ < text_.size()) {
          ++cursor_;
          templatePos_ = cursor_;
        } else {
          copyTemplate();
        }
        break;
      case keys::kF1 + 2:  // F3: the rest of the template
        while (templatePos_ < template_.size() && text_.size() < kMaxLength) copyTemplate();
        break;
      case keys::kLeft:
        if (cursor_ > 0) templatePos_ = --cursor_;
        break;
      case keys::kHome:
        templatePos_ = cursor_ = 0;
        break;
      case keys::kEnd:
        templatePos_ = cursor_ = text_.size();
        break;
      case keys::kCtrlLeft:
        while (cursor_ > 0 && !isWord(cursor_ - 1)) --cursor_;
        while (cursor_ > 0 && isWord(cursor_ - 1)) --cursor_;
        templatePos_ = cursor_;
        break;
      case keys::kCtrlRight:
        while (cursor_ < text_.size() && isWord(cursor_)) ++cursor_;
        while (cursor_ < text_.size() && !isWord(cursor_)) ++cursor_;
        templatePos_ = cursor_;
        break;
      case keys::kIns:
        insert_ = !insert_;
        break;
      case keys::kDel:
        // Under the cursor a character goes; at the end of the line the
        // template's next character is skipped.
        if (cursor_ < text_.size())
          text_.erase(cursor_, 1);
        else
          ++templatePos_;
        break;
      case keys::kUp:
        if (n && historyPos_ > 0) recall(historyPos_ - 1);
        break;
      case keys::kDown:
        if (n && historyPos_ < n) recall(historyPos_ + 1);
        break;
      case keys::kPgUp:
        if (n) recall(0);
        break;
      case keys::kPgDn:
        if (n) recall(n - 1);
        break;
      case keys::kF1 + 6:  // F7
        if (n) return Outcome::kListHistory;
        break;
      case keys::kF1 + 8:  // F9: a history line by its number
        if (n) {
          askingNumber_ = true;
          number_.clear();
        }
        break;
      case keys::kF1 + 7: {  // F8: the next older line starting with the text before the cursor
        std::string start = text_.substr(0, cursor_);
        for (size_t step = 1; step <= n; ++step) {
          size_t i = (historyPos_ + n + 1 - step) % (n + 1);
          if (i == n) continue;
          if (history_->lines()[i].compare(0, start.size(), start) == 0) {
            size_t keep = cursor_;
            recall(i);
            cursor_ = templatePos_ = std::min(keep, text_.size());
            break;
          }
        }
        break;
      }
      default:
        break;
    }
    return Outcome::kEditing;
  }
  if (k.size() != 1) return Outcome::kEditing;
  unsigned char c = static_cast<unsigned char>(k[0]);
  switch (c) {
    case keys::kEnter:
      return Outcome::kEnter;
    case 3:  // Ctrl+C
      return Outcome::kCancel;
    case keys::kBackspace:
      if (cursor_ > 0) {
        text_.erase(--cursor_, 1);
        if (templatePos_ > 0) --templatePos_;
      }
      break;
    case keys::kEsc:
      text_.clear();
      cursor_ = templatePos_ = 0;
      historyPos_ = history_ ? history_->lines().size() : 0;
      break;
    default:
      if (c >= 32 || c == keys::kTab) put(static_cast<char>(c));
  }
  return Outcome::kEditing;
}

namespace {

// The last line typed, the template of the next one, for the session.
std::string& sessionTemplate() {
  static std::string t;
  return t;
}

// The line on the screen from (row, col): what it covered before is blanked,
// the screen scrolls when the line runs past the bottom, and the cursor is
// set where the editor has it.
class LineView {
 public:
  LineView() : row_(pc().console.row()), col_(pc().console.col()) {}

  void draw(const LineEditor& ed) {
    Console& con = pc().console;
    const std::string t = ed.shown();
    size_t cells = std::max(t.size(), shown_) + 1;  // room for the cursor after the text
    int lastRow = row_ + static_cast<int>((static_cast<size_t>(col_ - 1) + cells - 1) / 80);
    while (lastRow > con.regionBottom() && row_ > con.regionTop()) {
      con.scrollUp();
      --row_;
      --lastRow;
    }
    con.locate(row_, col_);
    con.print(t);
    for (size_t i = t.size(); i < shown_; ++i) con.print(" ");
    shown_ = t.size();
    size_t off = static_cast<size_t>(col_ - 1) + ed.shownCursor();
    con.locate(row_ + static_cast<int>(off / 80), static_cast<int>(off % 80) + 1);
  }

  // Leave the line: the cursor after its end, on the next row.
  void finish(const LineEditor& ed, const char* tail) {
    draw(ed);  // the line itself, should F9's question be what is shown
    Console& con = pc().console;
    size_t off = static_cast<size_t>(col_ - 1) + ed.text().size();
    con.locate(row_ + static_cast<int>(off / 80), static_cast<int>(off % 80) + 1);
    con.print(tail);
    con.newline();
  }

  void restartAtCursor() {
    row_ = pc().console.row();
    col_ = pc().console.col();
    shown_ = 0;
  }

 private:
  int row_, col_;
  size_t shown_ = 0;
};

bool editOnScreen(const CommandHistory* history, const std::string& promptText, std::string& line) {
  Console& con = pc().console;
  bool wasVisible = con.cursorVisible();
  con.showCursor(true);
  LineEditor ed(sessionTemplate(), history);
  LineView view;
  LineEditor::Outcome o;
  while ((o = ed.key(pc().waitKey())) != LineEditor::Outcome::kEnter &&
         o != LineEditor::Outcome::kCancel) {
    if (o == LineEditor::Outcome::kListHistory) {
      // DOSKEY's list: every line numbered, then the prompt and the line again.
      view.finish(ed, "");
      const auto& lines = history->lines();
      for (size_t i = 0; i < lines.size(); ++i) {
        char num[32];
        std::snprintf(num, sizeof num, "%zu: ", i + 1);
        con.print(num + lines[i]);
        con.newline();
      }
      con.newline();
      con.print(promptText);
      view.restartAtCursor();
    }
    view.draw(ed);
  }
  view.finish(ed, o == LineEditor::Outcome::kCancel ? "^C" : "");
  con.showCursor(wasVisible);
  if (o == LineEditor::Outcome::kCancel) return false;
  line = ed.text();
  sessionTemplate() = line;
  return true;
}

}  // namespace

bool readBufferedLine(std::string& line) {
  return editOnScreen(nullptr, "", line);
}

bool readCommandLine(const std::string& promptText, std::string& line) {
  if (!editOnScreen(&sessionHistory(), promptText, line)) return false;
  sessionHistory().add(line);
  return true;
}

}  // namespace crv
