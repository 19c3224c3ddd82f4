// The window's icon: the launcher's picture (package/corvelle.svg), drawn
// from its rectangles, which are all it is made of.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace crv {

// The picture of an SVG document made of <rect> elements (x, y, width,
// height, rx, fill, stroke, stroke-width; colours as #rrggbb or none) at
// size x size pixels, as 0xAARRGGBB row by row, the edges smoothed. Empty
// when the document holds any other element, which this drawing would leave
// out.
std::vector<uint32_t> drawRectPicture(std::string_view svg, int size);

// The launcher's icon, built in.
std::string_view launcherIconSvg();

}  // namespace crv
