// The framed, scrolling pick list and the file list built on it: entries are
// shown a window at a time, the current one in black on light grey, with a
// scroll indicator beside the items and optional tagging with the Space bar.
// The list is left only with Enter; the box stays on the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/readdir.h"

namespace crv {

// The generic list over lines[1..count] (lines[0] is not used), rows visible
// lines of width characters inside a box of the given style at (top, left).
// selected out: the entry on which Enter was pressed. tags in: "Y" or "y"
// allows tagging; out: one character per entry, "1" tagged, "0" not.
// longNames, when given, parallel to lines: the highlighted entry's long name
// ("" for none) is shown on the box's bottom border, which is drawn again
// as it was for an entry without one (nothing of it while the machine's
// longNames is off).
void PICKLIST(int top, int left, int textFg, int frameFg, int bg, int style, int count, int rows,
              int width, const std::vector<std::string>& lines, std::string_view title,
              int& selected, std::string& tags,
              const std::vector<std::string>* longNames = nullptr);

// Show the entry table in one of the four column layouts (format 0 names,
// 1 with sizes, 2 with dates and times, 3 with attributes) through PICKLIST,
// with the long names of its entries.
// Nothing is drawn and selected stays as it was when the table is empty.
void FILELIST(int top, int left, int textFg, int frameFg, int bg, int style, int format, int rows,
              const DirTable& entries, int& selected, std::string& tags);

// The seven-character size column of a table row: the size right-aligned,
// "  <DIR>" for a directory, "  <VOL>" for a volume label. Sizes of eight or
// more digits are shown in kilobytes, megabytes or gigabytes ("  4096M").
std::string sizeField(const std::string& sizeText, const std::string& attrText);

}  // namespace crv
