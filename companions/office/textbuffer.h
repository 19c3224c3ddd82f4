// Notepad's text: lines of characters with a cursor, a marked block, a
// clipboard and an undo history. Files come in as code page 437 or UTF-8
// (with or without a byte order mark), with CR LF or LF line ends or both,
// and go out the way they came: what the user did not change comes back
// byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace crv::office {

struct TextPos {
  size_t line = 0, col = 0;
  auto operator<=>(const TextPos&) const = default;
};

class TextBuffer {
 public:
  enum class Encoding { Cp437, Utf8 };

  TextBuffer() : lines_(1) {}
  // A file's bytes: UTF-8 when they are valid UTF-8 and hold at least one
  // character beyond ASCII, code page 437 otherwise. Every line keeps its
  // own end (CR LF, LF, or none after the last); a new line break takes the
  // kind of the file's first one (CR LF in a file that has none). A byte
  // order mark and a DOS end-of-file mark (1Ah) at the very end are taken
  // off here and written again on save.
  static TextBuffer fromBytes(std::string_view bytes);
  // The text as the file's bytes, in its encoding and line ends.
  std::string toBytes() const;
  Encoding encoding() const { return encoding_; }
  // A character typed on the PC screen (code page 437) as a text character.
  static char32_t fromCp437(unsigned char c);
  // A text character as the screen shows it ('?' when code page 437 lacks it).
  static unsigned char toCp437(char32_t c);

  size_t lineCount() const { return lines_.size(); }
  const std::u32string& line(size_t n) const { return lines_[n]; }
  TextPos cursor() const { return cursor_; }
  bool modified() const { return modified_; }
  void markSaved() { modified_ = false; }

  // ---- Typing. In overwrite mode a character replaces the one under the
  // cursor (not a line end). Typing over a marked block replaces it.
  bool overwrite = false;
  void type(char32_t c);
  void newline();
  void backspace();
  void deleteChar();

  // ---- Moving. `extend` marks from where the block began (Shift+move).
  enum class Move { Left, Right, Up, Down, Home, End, WordLeft, WordRight, Top, Bottom };
  void move(Move m, bool extend = false, size_t count = 1);
  void moveTo(TextPos p, bool extend = false);
  bool gotoLine(size_t oneBased);

  // ---- The marked block, between the anchor and the cursor.
  bool hasBlock() const { return anchor_ != cursor_ && blockOn_; }
  TextPos blockStart() const { return std::min(anchor_, cursor_); }
  TextPos blockEnd() const { return std::max(anchor_, cursor_); }
  void unmark() { blockOn_ = false; }
  std::u32string blockText() const;
  void copy();
  void cut();
  void paste();
  const std::u32string& clipboard() const { return clipboard_; }
  // What the next paste puts in (the host's clipboard, taken in).
  void setClipboard(std::u32string text) { clipboard_ = std::move(text); }

  // ---- Find and replace: the next match at or after the cursor (before it,
  // searching back), wrapping round the end; the match becomes the block.
  bool find(const std::u32string& what, bool matchCase, bool backwards = false);
  // Replace the block when it is a match of `what`, then find the next one.
  bool replace(const std::u32string& what, const std::u32string& with, bool matchCase);
  size_t replaceAll(const std::u32string& what, const std::u32string& with, bool matchCase);

  // ---- Undo: each step takes back one edit; a run of typed characters is
  // one step.
  bool undo();

  // Where a line breaks into screen rows of `width` for word wrap: the start
  // column of every row after the first, at the blank ending the last word
  // that fits, or mid-word when a word is longer than the row.
  static std::vector<size_t> wrapPoints(const std::u32string& line, size_t width);

 private:
  struct Edit {
    TextPos at;             // where the text changed
    std::u32string before;  // what was there
    std::u32string after;   // what is there now
    TextPos cursorBefore;
    bool typing = false;  // a typed character, merged with the next one
  };
  // The one way text changes: [from, to) becomes `text`; returns its end.
  TextPos replaceRange(TextPos from, TextPos to, const std::u32string& text);
  TextPos endOf(TextPos from, const std::u32string& text) const;
  std::u32string textBetween(TextPos from, TextPos to) const;
  void edit(TextPos from, TextPos to, const std::u32string& text, bool typing = false);
  void deleteBlock();
  TextPos clamp(TextPos p) const;
  TextPos findFrom(TextPos from, const std::u32string& what, bool matchCase, bool backwards) const;

  std::vector<std::u32string> lines_;
  TextPos cursor_, anchor_;
  bool blockOn_ = false;
  size_t goalCol_ = 0;  // the column that up and down keep to
  bool modified_ = false;
  Encoding encoding_ = Encoding::Cp437;
  // How each line ends, parallel to lines_; the last line has no end (a
  // file that ends with a line end has an empty last line).
  enum class End : unsigned char { None, Lf, CrLf };
  std::vector<End> ends_{End::None};
  bool crlf_ = true;  // the kind of a new line break
  bool eofMark_ = false;
  bool bom_ = false;
  std::u32string clipboard_;
  std::vector<Edit> undo_;
};

}  // namespace crv::office
