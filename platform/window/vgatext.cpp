#include "platform/window/vgatext.h"

#include <algorithm>

#include "platform/pc/palette.h"

namespace crv {

namespace {
// 70 frames a second: a frame is 1000/70 ms.
int64_t frameAt(int64_t ms) {
  return ms * 70 / 1000;
}
}  // namespace

BlinkPhase BlinkPhase::at(int64_t monoMs) {
  const int64_t frame = frameAt(monoMs);
  return {(frame / 8) % 2 == 0, (frame / 16) % 2 == 0};
}

int64_t BlinkPhase::nextChange(int64_t monoMs) {
  const int64_t next = (frameAt(monoMs) / 8 + 1) * 8;  // the next multiple of 8 frames
  return (next * 1000 + 69) / 70;                      // its first millisecond
}

uint32_t VgaText::argb(int colour) {
  const Rgb c = kVgaPalette[colour & 15];
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

void VgaText::drawCell(int row, int col, uint8_t ch, int fg, int bg, int cursorColour) {
  const PcFont& font = cellH_ == 16 ? font16_ : font8_;
  const uint32_t f = argb(fg), b = argb(bg);
  const bool cursor = cursorColour >= 0;
  const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
  // The cursor is drawn in the cell's foreground colour, blinking or not.
  // The underline cursor covers the cell's two scan lines above the last
  // (13 and 14 of 16, 6 and 7 of 8), as the BIOS sets it for colour text.
  const int cursorFrom = cellH_ == 16 ? 13 : 6, cursorTo = cellH_ == 16 ? 14 : 7;
  const int x0 = (col - 1) * kCellWidth, y0 = (row - 1) * cellH_;
  for (int y = 0; y < cellH_; ++y) {
    uint32_t* p = &pixels_[static_cast<size_t>(y0 + y) * kWidth + x0];
    const uint8_t bits = font.rows[ch][y];
    if (cursor && y >= cursorFrom && y <= cursorTo) {
      std::fill(p, p + kCellWidth, argb(cursorColour));
      continue;
    }
    for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80 >> x)) ? f : b;
    p[8] = (lineGraphics && (bits & 1)) ? f : b;
  }
}

PixelRect VgaText::draw(const Screen& s, const TextFrame& f) {
  if (s.rows() != rows_) {
    rows_ = s.rows();
    cellH_ = cellHeight(rows_);
    lines_ = scanLines(rows_);
    // Lines below the last row (350-line mode has 6) stay black.
    pixels_.assign(static_cast<size_t>(kWidth) * lines_, argb(0));
    last_.clear();
  }
  const bool full = last_.empty();
  if (full) last_.assign(s.cellCount(), 0);
  int top = rows_ + 1, bottom = 0, left = Screen::kCols + 1, right = 0;
  animated_ = f.cursorVisible;
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = s.at(r, c);
      uint8_t attr = cell.attr;
      if (r == f.pointerRow && c == f.pointerCol) attr = pointerAttr(attr);
      const int bg = (attr >> 4) & 7;
      int fg = attr & 15;
      if (attr & 0x80) {
        animated_ = true;
        if (!f.phase.charsOn) fg = bg;  // the blink's off phase: the character is not drawn
      }
      const bool cursor =
          f.cursorVisible && f.phase.cursorOn && r == f.cursorRow && c == f.cursorCol;
      // Everything that decides the cell's pixels, and a bit that makes it non-zero.
      const uint32_t look = 0x1000000u | cell.ch | (uint32_t(fg) << 8) | (uint32_t(bg) << 12) |
                            (cursor ? 0x10000u : 0) | (attr & 15) << 17;
      uint32_t& was = last_[static_cast<size_t>(r - 1) * Screen::kCols + (c - 1)];
      if (!full && was == look) continue;
      was = look;
      drawCell(r, c, cell.ch, fg, bg, cursor ? attr & 15 : -1);
      top = std::min(top, r);
      bottom = std::max(bottom, r);
      left = std::min(left, c);
      right = std::max(right, c);
    }
  }
  if (bottom == 0) return {};
  return {(left - 1) * kCellWidth, (top - 1) * cellH_, (right - left + 1) * kCellWidth,
          (bottom - top + 1) * cellH_};
}

}  // namespace crv
