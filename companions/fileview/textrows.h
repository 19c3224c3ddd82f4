// Lines and screen rows of a file of any size, found by looking only near
// the place shown. A line ends after its line feed; so that no line can make
// a look-up read without bound, a line that runs on past kLongLine bytes is
// also broken at the next multiple of kLongLine, which places the breaks the
// same whether the file is read forwards or backwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "companions/fileview/filepages.h"

namespace crv {

constexpr uint64_t kLongLine = 8192;

// The start of the line holding offset p (p <= size).
uint64_t lineStart(FilePages& f, uint64_t p);
// The end of the line that starts at s: the offset after its line feed, the
// forced break, or the size of the file.
uint64_t lineEnd(FilePages& f, uint64_t s);
// True when the line [s, e) ends with a line feed (the next line then has
// the next number).
inline bool endsWithLineFeed(FilePages& f, uint64_t e) {
  return e > 0 && e <= f.size() && f.at(e - 1) == '\n';
}

// One screen column of a laid-out line: the code page 437 character and the
// file offset it shows (a tab's columns all show the tab).
struct Glyph {
  uint8_t ch;
  uint64_t offset;
};

// The columns of the line [s, e): tabs to the next multiple of eight, the
// line feed and a carriage return before it dropped, UTF-8 characters shown
// as their code page 437 form ("?" when there is none) when utf8 is set.
std::vector<Glyph> layoutLine(FilePages& f, uint64_t s, uint64_t e, bool utf8);

// Screen rows the line needs at the width (1 when it is empty).
inline int rowsOf(const std::vector<Glyph>& g, int width) {
  return g.empty() ? 1 : static_cast<int>((g.size() + width - 1) / width);
}

// How a file looks: true when its first bytes hold a zero byte or many
// control characters (shown in hex). Whether they are UTF-8 text is
// looksUtf8 (platform/pc/cp437.h) of the sample, cut.
bool looksBinary(const std::string& sample);

// Counts line feeds from the start of the file, a chunk at a time, keeping
// one count per mebibyte so that the number of any line read so far is found
// by reading at most a mebibyte.
class LineIndex {
 public:
  static constexpr uint64_t kStep = 1 << 20;

  void reset() {
    before_.assign(1, 0);
    counted_ = 0;
  }
  // Count up to `bytes` more; true while the end of the file is not reached.
  bool advance(FilePages& f, uint64_t bytes);
  uint64_t counted() const { return counted_; }
  // The number (1-based) of the line holding offset p; 0 when p is beyond
  // what has been counted.
  uint64_t lineAt(FilePages& f, uint64_t p) const;
  // The offset where line n (1-based) starts, counting as far as needed;
  // the start of the last line when the file has fewer lines.
  uint64_t startOfLine(FilePages& f, uint64_t n);

 private:
  std::vector<uint64_t> before_{0};  // line feeds before k * kStep
  uint64_t counted_ = 0;             // a multiple of kStep, or the file's size
};

}  // namespace crv
