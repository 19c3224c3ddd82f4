/*
 * Turns a small subset of SVG text into pixels, without a general XML parser. drawRectPicture
 * walks the text from one '<' to the next, reads the document's size and collects the rectangles
 * in document order through attribute, number and colour. It then samples every output pixel at
 * sixteen points, asking inside which rectangles cover each point. Anything it can't draw
 * faithfully gives an empty vector instead of a partial picture.
 */
#include "platform/window/icon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "crv_icon.h"

namespace crv {

namespace {

struct Rect {
  double x = 0, y = 0, w = 0, h = 0, rx = 0;
  std::optional<uint32_t> fill = 0xFF000000u, stroke;  // SVG's default: black fill, no stroke
  double strokeWidth = 1;
};

// The value of name="..." in an element's text, if given.
std::optional<std::string> attribute(std::string_view element, std::string_view name) {
  for (size_t at = element.find(name); at != std::string_view::npos;
       at = element.find(name, at + 1)) {
    // A whole attribute name: not the end of a longer one ("width" in "stroke-width").
    if (at == 0 || !std::isspace(static_cast<unsigned char>(element[at - 1]))) continue;
    size_t eq = at + name.size();
    // Only name="..." with no space around the '=' counts. Otherwise the search goes on, and the
    // size test keeps both reads within the element.
    if (eq + 1 >= element.size() || element[eq] != '=' || element[eq + 1] != '"') continue;
    size_t end = element.find('"', eq + 2);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(element.substr(eq + 2, end - eq - 2));
  }
  return std::nullopt;
}

double number(std::string_view element, std::string_view name, double otherwise) {
  const auto v = attribute(element, name);
  // strtod stops at the first character that isn't part of a number, so "12px" gives 12 and text
  // without a number gives 0, not the default.
  return v ? std::strtod(v->c_str(), nullptr) : otherwise;
}

// "#rrggbb" as opaque ARGB, "none" as nothing; false for anything else.
bool colour(const std::optional<std::string>& text, std::optional<uint32_t>& out) {
  // A missing attribute leaves out as it was, which is how Rect's defaults survive.
  if (!text) return true;
  if (*text == "none") {
    out.reset();
    return true;
  }
  if (text->size() != 7 || (*text)[0] != '#') return false;
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(text->c_str() + 1, &end, 16);
  if (*end) return false;
  out = 0xFF000000u | static_cast<uint32_t>(rgb);
  return true;
}

// Inside the rectangle of corners rounded by r (grown or shrunk by d on every side).
bool inside(const Rect& r, double d, double px, double py) {
  const double x0 = r.x - d, y0 = r.y - d, x1 = r.x + r.w + d, y1 = r.y + r.h + d;
  if (px < x0 || px > x1 || py < y0 || py > y1) return false;
  // A corner's radius moves with the edge: rx 2 grown by 3 gives 5, while shrunk by 3 it stops at
  // 0, a square corner.
  const double rad = std::max(0.0, r.rx + d);
  const double cx = std::clamp(px, x0 + rad, x1 - rad), cy = std::clamp(py, y0 + rad, y1 - rad);
  // Away from the corners the clamp returns the point itself, so the distance is 0 and the test
  // holds even with a radius of 0.
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= rad * rad;
}

}  // namespace

std::vector<uint32_t> drawRectPicture(std::string_view svg, int size) {
  std::vector<Rect> rects;
  double viewW = 0, viewH = 0;
  for (size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
    if (svg.substr(at, 4) == "<!--") {
      // Resuming from the comment's end keeps a '<' inside it from being taken for an element.
      at = svg.find("-->", at);
      if (at == std::string_view::npos) return {};
      continue;
    }
    const size_t end = svg.find('>', at);
    if (end == std::string_view::npos) return {};
    const std::string_view element = svg.substr(at, end - at + 1);
    if (element.starts_with("<?") || element.starts_with("</svg")) continue;
    if (element.starts_with("<svg ")) {
      viewW = number(element, "width", 0);
      viewH = number(element, "height", 0);
      continue;
    }
    // The space is part of the match, so a closing tag such as "</rect>" also ends the drawing
    // with an empty result.
    if (!element.starts_with("<rect ")) return {};
    Rect r;
    r.x = number(element, "x", 0);
    r.y = number(element, "y", 0);
    r.w = number(element, "width", 0);
    r.h = number(element, "height", 0);
    // Capped at half of each side, so that the bounds inside gives to clamp don't cross.
    r.rx = std::min({number(element, "rx", 0), r.w / 2, r.h / 2});
    r.strokeWidth = number(element, "stroke-width", 1);
    if (!colour(attribute(element, "fill"), r.fill) ||
        !colour(attribute(element, "stroke"), r.stroke))
      return {};
    rects.push_back(r);
  }
  if (viewW <= 0 || viewH <= 0 || size <= 0 || rects.empty()) return {};

  // Four by four samples a pixel, each painted as SVG paints: every
  // rectangle in order, its fill and then its stroke over it.
  constexpr int kSamples = 4;
  std::vector<uint32_t> out(static_cast<size_t>(size) * size, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      unsigned r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of a 4 x 4 grid: with viewW 64 and size 32, pixel 0 is
          // sampled at 0.25, 0.75, 1.25 and 1.75.
          const double px = (x + (sx + 0.5) / kSamples) * viewW / size;
          const double py = (y + (sy + 0.5) / kSamples) * viewH / size;
          std::optional<uint32_t> c;
          for (const Rect& rect : rects) {
            if (rect.fill && inside(rect, 0, px, py)) c = rect.fill;
            const double half = rect.strokeWidth / 2;
            // The stroke is a ring centred on the outline, half its width on either side. Colours
            // are opaque, so a later one simply replaces c.
            if (rect.stroke && inside(rect, half, px, py) && !inside(rect, -half, px, py))
              c = rect.stroke;
          }
          if (!c) continue;
          r += *c >> 16 & 0xFF;
          g += *c >> 8 & 0xFF;
          b += *c & 0xFF;
          ++covered;
        }
      if (!covered) continue;
      // Coverage goes into alpha alone: 8 samples of 16 give 127. The colour is averaged over the
      // covered samples, so edges don't darken towards black.
      const uint32_t alpha = covered * 255 / (kSamples * kSamples);
      out[static_cast<size_t>(y) * size + x] =
          alpha << 24 | (r / covered) << 16 | (g / covered) << 8 | (b / covered);
    }
  return out;
}

std::string_view launcherIconSvg() {
  return kLauncherIconSvg;
}

}  // namespace crv
