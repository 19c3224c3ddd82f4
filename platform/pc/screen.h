// The PC text screen: "video memory" of 80 columns by 25, 43 or 50 rows.
// Each cell holds a code page 437 byte and an attribute byte
// ((background AND 7) * 16 + foreground, bit 7 = blink).
#pragma once

#include <cstdint>
#include <vector>

namespace crv {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

constexpr uint8_t makeAttr(int fg, int bg) {
  // Foreground 16-31 is the blinking form of 0-15, as in the PC's colour statement.
  return static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15) | ((fg & 16) ? 0x80 : 0));
}

class Screen {
 public:
  static constexpr int kCols = 80;

  explicit Screen(int rows = 25) { setRows(rows); }

  int rows() const { return rows_; }
  int cols() const { return kCols; }

  // Switching the text mode blanks the screen (grey on black), as the BIOS does.
  void setRows(int rows);

  // 1-based row and column; callers must stay inside (see inside()).
  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  bool inside(int row, int col) const {
    return row >= 1 && row <= rows_ && col >= 1 && col <= kCols;
  }

  // Linear cell access, as video memory is addressed: cell 0 is row 1, column 1.
  int cellCount() const { return static_cast<int>(cells_.size()); }
  Cell& cell(int index) { return cells_[index]; }
  const Cell& cell(int index) const { return cells_[index]; }

  void fill(Cell c);

 private:
  int index(int row, int col) const { return (row - 1) * kCols + (col - 1); }
  int rows_ = 25;
  std::vector<Cell> cells_;
};

}  // namespace crv
