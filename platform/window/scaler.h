// Scaling the text-mode picture to the window's size, sharp: each source
// pixel first becomes a block of whole multiples, and the block image is
// then smoothed to the exact size, so that the rows and columns stay even
// and only the seams between two source pixels are blended. Works on dirty
// rectangles, so that a changed clock touches only the pixels around it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/vgatext.h"

namespace crv {

class SharpScaler {
 public:
  void setSize(int srcW, int srcH, int dstW, int dstH);
  int dstWidth() const { return dstW_; }
  int dstHeight() const { return dstH_; }

  // Scale the pixels of the source rectangle `dirty` (src is srcW wide) into
  // dst (dstW x dstH). Returns the destination rectangle that was written.
  PixelRect scale(const uint32_t* src, const PixelRect& dirty, uint32_t* dst) const;

 private:
  struct Tap {
    int a = 0, b = 0;  // the two source pixels
    int w = 0;         // weight of b, 0..256
  };
  static std::vector<Tap> axis(int src, int dst);
  // The destination span [from, to) whose taps read a source pixel in [lo, hi).
  static void span(const std::vector<Tap>& taps, int lo, int hi, int& from, int& to);

  int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
  std::vector<Tap> xs_, ys_;
};

}  // namespace crv
