/*
 * Finds lines in a file of any size by reading near the place asked for, and turns one line into
 * screen columns. lineStart and lineEnd must agree on the forced breaks, or moving backwards would
 * stop at other places than moving forwards. LineIndex numbers lines by line feeds alone, so the
 * pieces of a line broken by force share one number; lineAt and startOfLine begin at one of its
 * stored counts and read on from there.
 */
#include "companions/fileview/textrows.h"

#include <algorithm>

#include "platform/pc/cp437.h"

namespace crv {

uint64_t lineStart(FilePages& f, uint64_t p) {
  p = std::min(p, f.size());
  uint64_t floor = p > 2 * kLongLine ? p - 2 * kLongLine : 0;
  uint64_t s = floor;
  bool found = floor == 0;
  for (uint64_t q = p; q > floor; --q) {
    if (f.at(q - 1) == '\n') {
      s = q;
      found = true;
      break;
    }
  }
  // The last forced break at or before p counts when the whole stretch
  // before it since the line feed is free of line feeds.
  uint64_t b = p / kLongLine * kLongLine;
  // With no line feed in the 16384 bytes before p the break counts at once. Otherwise it must lie
  // at least kLongLine past s, as in lineEnd: for s = 100, p = 9000 gives b = 8192, too near, so
  // 100 is returned, while p = 16384 gives 16384.
  if (b >= kLongLine && (!found || b - kLongLine >= s)) return b;
  return s;
}

uint64_t lineEnd(FilePages& f, uint64_t s) {
  // The forced break: the first multiple of kLongLine that is at least
  // kLongLine past s.
  uint64_t brk = (s + kLongLine + kLongLine - 1) / kLongLine * kLongLine;
  uint64_t limit = std::min(f.size(), brk);
  for (uint64_t q = s; q < limit; ++q)
    if (f.at(q) == '\n') return q + 1;
  return limit;
}

std::vector<Glyph> layoutLine(FilePages& f, uint64_t s, uint64_t e, bool utf8) {
  std::string bytes = f.read(s, static_cast<size_t>(e - s));
  std::vector<Glyph> out;
  size_t n = bytes.size();
  if (n && bytes[n - 1] == '\n') --n;
  // n is below the full size only once a line feed was cut, so a carriage return without one stays
  // visible.
  if (n && bytes[n - 1] == '\r' && n < bytes.size()) --n;
  for (size_t i = 0; i < n;) {
    uint64_t off = s + i;
    auto c = static_cast<uint8_t>(bytes[i]);
    if (c == '\t') {
      // A tab fills at least one column: after 3 columns it adds five blanks, after 8 it adds
      // eight.
      do out.push_back({' ', off});
      while (out.size() % 8);
      ++i;
      continue;
    }
    if (utf8 && c >= 0x80) {
      size_t pos = i;
      char32_t u = 0;
      if (decodeUtf8(std::string_view(bytes).substr(0, n), pos, u)) {
        int b = unicodeToCp437(u);
        out.push_back({static_cast<uint8_t>(b > 0 ? b : '?'), off});
        i = pos;
        continue;
      }
    }
    out.push_back({c, off});
    ++i;
  }
  return out;
}

bool looksBinary(const std::string& sample) {
  size_t control = 0;
  for (char ch : sample) {
    auto c = static_cast<uint8_t>(ch);
    if (c == 0) return true;
    if (c < 32 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != 0x1A && c != 0x1B)
      ++control;
  }
  return control * 10 > sample.size();
}

bool LineIndex::advance(FilePages& f, uint64_t bytes) {
  uint64_t goal = std::min(f.size(), counted_ + std::max<uint64_t>(bytes, kStep));
  while (counted_ < goal) {
    std::string chunk = f.read(counted_, static_cast<size_t>(kStep));
    if (chunk.empty()) break;  // the file shrank under us; refresh() tells the viewer
    counted_ += chunk.size();
    if (chunk.size() < kStep) break;  // the last, partial step: lineAt counts it on demand
    // Only full steps add an entry, so that before_[k] stays the count at k * kStep.
    before_.push_back(before_.back() +
                      static_cast<uint64_t>(std::count(chunk.begin(), chunk.end(), '\n')));
  }
  return counted_ < f.size();
}

uint64_t LineIndex::lineAt(FilePages& f, uint64_t p) const {
  if (p > counted_) return 0;
  uint64_t k = std::min<uint64_t>(p / kStep, before_.size() - 1);
  std::string part = f.read(k * kStep, static_cast<size_t>(p - k * kStep));
  return before_[k] + static_cast<uint64_t>(std::count(part.begin(), part.end(), '\n')) + 1;
}

uint64_t LineIndex::startOfLine(FilePages& f, uint64_t n) {
  if (n <= 1) return 0;
  const uint64_t feeds = n - 1;  // line feeds before the line
  while (before_.back() < feeds && advance(f, kStep)) {
  }
  // With before_ = {0, 40, 90} and feeds = 40, searching for 39 stops at entry 1, so k = 0: the
  // fortieth line feed lies in the first step.
  auto it = std::upper_bound(before_.begin(), before_.end(), feeds - 1);
  uint64_t k = static_cast<uint64_t>(it - before_.begin()) - 1;  // before_[k] < feeds
  uint64_t seen = before_[k];
  for (uint64_t pos = k * kStep; pos < f.size(); pos += kStep) {
    std::string chunk = f.read(pos, static_cast<size_t>(kStep));
    for (size_t i = 0; i < chunk.size(); ++i)
      if (chunk[i] == '\n' && ++seen == feeds) return pos + i + 1;
    if (chunk.empty()) break;
  }
  return lineStart(f, f.size());
}

}  // namespace crv
