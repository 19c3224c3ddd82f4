/*
 * Resamples a picture in two separate axes. setSize works out, for every output column and row,
 * which two source pixels it reads and with what weight; scale then uses span to find the outputs
 * a dirty rectangle reaches and blends only those. Until setSize has given a positive size, scale
 * writes nothing.
 */
#include "platform/window/scaler.h"

#include <algorithm>
#include <cmath>

namespace crv {

std::vector<SharpScaler::Tap> SharpScaler::axis(int src, int dst) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(dst, 0)));
  if (src <= 0 || dst <= 0) return taps;
  // For src 2 and dst 3, k is 2 and there are 4 blocks: u is about 0.17, 1.5 and 2.83, giving pure
  // pixel 0, an even blend (w 128) and pure pixel 1.
  const int k = std::max(1, (dst + src - 1) / src);  // the whole multiple at or above dst
  const double blocks = double(src) * k;
  for (int o = 0; o < dst; ++o) {
    // Where the output pixel's centre falls in the block image.
    const double u = std::max(0.0, (o + 0.5) * blocks / dst - 0.5);
    const int i0 = std::min(static_cast<int>(u), static_cast<int>(blocks) - 1);
    const int i1 = std::min(i0 + 1, static_cast<int>(blocks) - 1);
    Tap t{i0 / k, i1 / k, 0};
    if (t.a != t.b) t.w = static_cast<int>(std::lround((u - i0) * 256));
    // A source pixel without weight is dropped from the tap, so span doesn't redraw this output
    // when that pixel changes.
    if (t.w == 0) t.b = t.a;
    if (t.w == 256) t = {t.b, t.b, 0};
    taps[o] = t;
  }
  return taps;
}

void SharpScaler::setSize(int srcW, int srcH, int dstW, int dstH) {
  if (srcW == srcW_ && srcH == srcH_ && dstW == dstW_ && dstH == dstH_) return;
  srcW_ = srcW;
  srcH_ = srcH;
  dstW_ = dstW;
  dstH_ = dstH;
  xs_ = axis(srcW, dstW);
  ys_ = axis(srcH, dstH);
}

void SharpScaler::span(const std::vector<Tap>& taps, int lo, int hi, int& from, int& to) {
  // With no match these stay crossed or equal, which scale takes as nothing to draw.
  from = static_cast<int>(taps.size());
  to = 0;
  for (int o = 0; o < static_cast<int>(taps.size()); ++o) {
    const Tap& t = taps[o];
    if ((t.a >= lo && t.a < hi) || (t.b >= lo && t.b < hi)) {
      from = std::min(from, o);
      to = o + 1;
    }
  }
}

namespace {
inline uint32_t mix(uint32_t p, uint32_t q, int w) {
  if (w == 0 || p == q) return p;
  // Red and blue share one multiplication: the weights add up to 256, so blue's product stays
  // below bit 16 and red's within 32 bits.
  const uint32_t rb = ((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8;
  const uint32_t g = ((p & 0x00FF00) * (256 - w) + (q & 0x00FF00) * w) >> 8;
  return 0xFF000000u | (rb & 0xFF00FF) | (g & 0x00FF00);
}
}  // namespace

PixelRect SharpScaler::scale(const uint32_t* src, const PixelRect& dirty, uint32_t* dst) const {
  if (dirty.empty() || dstW_ <= 0 || dstH_ <= 0) return {};
  int x0, x1, y0, y1;
  span(xs_, dirty.x, dirty.x + dirty.w, x0, x1);
  span(ys_, dirty.y, dirty.y + dirty.h, y0, y1);
  if (x0 >= x1 || y0 >= y1) return {};
  for (int y = y0; y < y1; ++y) {
    const Tap& ty = ys_[y];
    // src is the start of the whole picture, not of the dirty rectangle, as blending may read
    // pixels just outside it.
    const uint32_t* ra = src + static_cast<size_t>(ty.a) * srcW_;
    const uint32_t* rb = src + static_cast<size_t>(ty.b) * srcW_;
    uint32_t* out = dst + static_cast<size_t>(y) * dstW_;
    for (int x = x0; x < x1; ++x) {
      const Tap& tx = xs_[x];
      const uint32_t top = mix(ra[tx.a], ra[tx.b], tx.w);
      out[x] = ty.w ? mix(top, mix(rb[tx.a], rb[tx.b], tx.w), ty.w) : top;
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace crv
