// The pull-down menu engine: one activation of the menu bar on row 1 with its
// drop-down boxes, driven by the keyboard and the mouse, ending with a choice
// (menu and entry) or a cancel. The box is drawn straight into video memory
// and the screen under it is kept on a small window stack, so that closing it
// gives back exactly what was there.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace crv {

// The menu table the engine shows. Menus are numbered 1 to 10 and entries 1
// to 15 (hot positions are kept for up to 20 entries); index 0 is unused.
struct MenuTable {
  static constexpr int kMenus = 10;
  static constexpr int kEntries = 15;
  static constexpr int kHotEntries = 20;

  template <typename T, int N>
  using PerEntry = std::array<std::array<T, N + 1>, kMenus + 1>;

  std::array<int, kMenus + 1> TitleHot{};   // hot letter's position in the title
  std::array<int, kMenus + 1> BoxWidth{};   // inner width of the box
  std::array<int, kMenus + 1> ItemCount{};  // 0: the title is itself a command
  PerEntry<std::string, kEntries> ItemText{};
  PerEntry<int, kHotEntries> ItemHot{};  // hot letter's position in the text, 0 none
  PerEntry<int, kEntries> ItemOn{};      // 1 enabled
  PerEntry<int, kEntries> ItemMark{};
};

// The window stack: rectangles of screen cells pushed and popped in stack
// order within 2001 16-bit words.
struct WindowStack {
  static constexpr int kWords = 2001;
  std::array<uint16_t, kWords> words{};
  int used = 0;
};

// Push the cells of the rectangle (character and attribute, row by row) with
// its corners. Refused (false, nothing pushed) when it does not fit.
bool SAVEWIN(int top, int left, int bottom, int right, WindowStack& stack);
// Pop the last rectangle back onto the screen; nothing when the stack is empty.
void RESTWIN(WindowStack& stack);

// Save the box with its shadow area (rows top to bottom + 1, columns left to
// right + 2), fill the box with blanks in colour, frame it with single lines
// and darken the shadow cells below and to the right (attribute 8, characters
// kept). A non-empty title is written over the top border at column left +
// titlePos. When the screen under it cannot be saved nothing is drawn (false).
// The engine calls it with frame style 2, shadow position 4 and sound 0; those
// are the only forms there are.
bool OPENWIN(const std::string& title, int titlePos, int top, int left, int bottom, int right,
             int colour, int frameStyle, int shadowPos, int sound, WindowStack& stack);

// The engine's mouse-driver call: with the mouse flag 0 nothing is called and
// the four values stay as they were.
void MOUSEDRV(int& fn, int& b, int& c, int& d, int mouseFlag);

// The display adapter: 0 monochrome or 4 VGA here, and the text segment,
// B000h for monochrome and B800h otherwise.
void VIDEOTYPE(int& adapter, int& segment);

// One menu activation. Returns true for a choice and false for a cancel. In
// both cases menu receives the menu current at the end; item receives the
// chosen entry, or 0 for a cancel, a title without entries, a separator or
// no highlighted entry. The entry texts come back stripped of blanks and the
// separators' hot position, enabled flag and mark are set to 0, 1, 0.
bool PULLDOWN(const std::string& barText, int barRow, int barCol, int normalColour, int hotColour,
              int highlightColour, int disabledColour, MenuTable& table, int mouseFlag,
              int closeFlag, int startMenu, int shadowPos, int soundFlag, int& menu, int& item);

}  // namespace crv
