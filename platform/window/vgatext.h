// Text mode as the VGA draws it, into a frame of 32-bit pixels (0xAARRGGBB):
// cells 9 pixels wide, 16 rows high in 25-row text (720 x 400) and 8 rows
// high in 43-row (720 x 350) and 50-row (720 x 400) text; the ninth column
// blank, except for the line-drawing bytes C0h-DFh, which repeat their
// eighth so that lines join; the sixteen VGA colours; blinking characters
// and the blinking underline cursor at the adapter's rates; the mouse
// driver's text pointer as the cell under it in inverted colours.
//
// Only cells whose look changed since the last frame are drawn again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/screen.h"
#include "platform/window/psffont.h"

namespace crv {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

// The VGA's vertical refresh in text mode is 70 Hz. The cursor shows for
// 8 frames of every 16, blinking characters for 16 of every 32.
struct BlinkPhase {
  bool cursorOn = true;
  bool charsOn = true;
  static BlinkPhase at(int64_t monoMs);
  // The next moment (ms) at which either phase changes.
  static int64_t nextChange(int64_t monoMs);
};

struct TextFrame {
  int cursorRow = 0, cursorCol = 0;  // 1-based
  bool cursorVisible = false;
  int pointerRow = 0, pointerCol = 0;  // 0: no pointer shown
  BlinkPhase phase;
};

class VgaText {
 public:
  static constexpr int kCellWidth = 9;
  static constexpr int kWidth = Screen::kCols * kCellWidth;  // 720

  VgaText(const PcFont& font16, const PcFont& font8) : font16_(font16), font8_(font8) {}

  static int cellHeight(int rows) { return rows == 25 ? 16 : 8; }
  // Scan lines of the mode: 350 for 43 rows (the EGA-compatible mode), else 400.
  static int scanLines(int rows) { return rows == 43 ? 350 : 400; }
  // The pointer's colours: the driver's default text masks (AND 77FFh,
  // XOR 7700h) keep the character and invert both colours.
  static uint8_t pointerAttr(uint8_t attr) { return static_cast<uint8_t>((attr & 0x77) ^ 0x77); }
  static uint32_t argb(int colour);

  // Bring the frame up to date with the screen; returns the rectangle of
  // pixels that changed (empty when none did).
  PixelRect draw(const Screen& s, const TextFrame& f);
  // Draw every cell at the next frame.
  void invalidate() { last_.clear(); }

  int width() const { return kWidth; }
  int height() const { return lines_; }
  const uint32_t* pixels() const { return pixels_.data(); }
  uint32_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * kWidth + x]; }
  // True when some cell on the screen blinks or the cursor is shown, so
  // that the frame changes with time alone.
  bool animated() const { return animated_; }

 private:
  void drawCell(int row, int col, uint8_t ch, int fg, int bg, int cursorColour);

  const PcFont& font16_;
  const PcFont& font8_;
  int rows_ = 0, lines_ = 0, cellH_ = 16;
  std::vector<uint32_t> pixels_;
  std::vector<uint32_t> last_;  // per cell: what was drawn there (see draw)
  bool animated_ = false;
};

}  // namespace crv
