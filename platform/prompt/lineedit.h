// DOS's buffered keyboard input as the prompt gives it with DOSKEY loaded:
// the template keys of DOS (F1 copies one character of the last line, F3 the
// rest of it, Del skips one, Ins inserts, Esc starts again) and DOSKEY's
// keys (Left/Right/Home/End and Ctrl+Left/Right to move, Up/Down and
// PgUp/PgDn through the lines typed before, F7 to list them, F8 to search
// them by what is typed before the cursor, F9 to ask for one by its number
// in F7's list). Ctrl+C cancels the line.
//
// LineEditor is the pure rule, key in, text and cursor out, tested with
// tables; readBufferedLine / readCommandLine put it on the PC screen.
#pragma once

#include <string>
#include <vector>

#include "platform/pc/keyboard.h"

namespace crv {

// The lines typed at the prompt, oldest first, kept for the session (the
// life of the program): the same line twice in a row is kept once.
class CommandHistory {
 public:
  static constexpr size_t kMaxLines = 100;
  void add(const std::string& line);
  void clear() { lines_.clear(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// The session's history of command lines.
CommandHistory& sessionHistory();

class LineEditor {
 public:
  // The longest line DOS's buffer holds (127 bytes with the CR).
  static constexpr size_t kMaxLength = 126;
  enum class Outcome { kEditing, kEnter, kCancel, kListHistory };

  // tmpl is the last line typed (the template); history may be null.
  LineEditor(std::string tmpl, const CommandHistory* history);

  Outcome key(const Key& k);
  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }
  bool inserting() const { return insert_; }

  // F9, as DOSKEY's: the line gives way to "Line number: " and the digits
  // typed after it; Enter puts that line of the history (numbered from 1,
  // as F7 lists them) on the line to be edited, Esc (or a number no line
  // has) leaves the line as it was, Backspace takes back a digit.
  static constexpr const char* kLineNumberPrompt = "Line number: ";
  bool askingNumber() const { return askingNumber_; }
  // What the line shows: the text, or the question with the digits so far;
  // and where the cursor stands in it.
  std::string shown() const { return askingNumber_ ? kLineNumberPrompt + number_ : text_; }
  size_t shownCursor() const { return askingNumber_ ? shown().size() : cursor_; }

 private:
  void put(char c);                 // a typed character, inserted or over the one at the cursor
  void copyTemplate();              // F1: the template's character at the template position
  void recall(size_t i);            // history line i becomes the text
  Outcome numberKey(const Key& k);  // a key while F9 asks for a line number
  std::string template_;
  const CommandHistory* history_;
  std::string text_;
  size_t cursor_ = 0;
  size_t templatePos_ = 0;  // the template character F1 copies next
  size_t historyPos_ = 0;   // == history size: the line being typed
  bool insert_ = false;
  bool askingNumber_ = false;
  std::string number_;  // the digits typed after F9's question
};

// Read a line at the cursor with the template keys (DATE's and TIME's
// answers, anything DOS reads as a buffered line). The line typed becomes
// the template. False when Ctrl+C cancelled it: "^C" is shown and the
// cursor goes to the next line.
bool readBufferedLine(std::string& line);

// The same at the command prompt, with the session's history and the
// DOSKEY keys; promptText is shown again under an F7 list.
bool readCommandLine(const std::string& promptText, std::string& line);

}  // namespace crv
