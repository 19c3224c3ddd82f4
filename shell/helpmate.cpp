/*
 * Shows a text in a framed window as wide as the screen and scrolls it by line, by page or to
 * either end until Esc. HELPMATE copies the screen, picks the lines readHelpFile could load or
 * else desktopHelp's built-in ones, draws the frame once and then loops. In each round drawText
 * repaints the text rows and the position readout, and a key changes the index of the first line,
 * which is then clamped to the text. That index is the sole scrolling state; the lines stay as
 * they are while the window is up.
 */
#include "shell/helpmate.h"

#include <algorithm>
#include <fstream>

#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

// Window geometry: the frame fills rows 1 to 24 (the title line stays
// visible below it); text rows 2 to 21, a divider on 22, the key legend on 23.
constexpr int kTop = 1, kBottom = 24, kLeft = 1, kRight = 80;
// Rows 2 to 21 (2 + 20 - 1), ending just above the divider at kBottom - 2 = 22. kTextRows is also
// the page step and sets the last scroll position.
constexpr int kFirstText = 2, kTextRows = 20;
// 80 - 1 - 3 = 76: text starts at column 3 and ends at 78, which leaves one blank column inside
// each side of the frame.
constexpr int kTextWidth = kRight - kLeft - 3;
// \x18 and \x19 are the up and down arrows of code page 437.
constexpr const char* kLegend =
    "\x18\x19 line   PgUp PgDn page   Home End   Esc returns to the desktop";

// An empty result stands for no path, no DOS drives, a name that does not resolve, a directory or
// an empty file. The caller answers all of them with the built-in text, so no error is reported.
std::vector<std::string> readHelpFile(const std::string& dosPath) {
  std::vector<std::string> lines;
  if (dosPath.empty() || !pc().dos) return lines;
  Resolved r;
  if (pc().dos->resolve(dosPath, r) != 0 || !r.exists || r.isDir) return lines;
  // Binary mode hands over the bytes as stored, so a CR LF line end leaves its CR on the line and
  // it is cut below; bare LF ends work too.
  std::ifstream in(r.host, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // One tab becomes one blank, without expansion to tab stops, so the string index still equals
    // the screen column.
    for (char& c : line)
      if (c == '\t') c = ' ';
    // Long lines are cut at 76 characters and not wrapped: one line of the file stays one row, and
    // the readout counts lines of the file.
    lines.push_back(line.substr(0, kTextWidth));
  }
  return lines;
}

// first is a 0-based index into lines. Rows past the end of the text are written as blanks, so
// nothing of the previous position stays behind.
void drawText(const std::vector<std::string>& lines, int first, int attr) {
  for (int i = 0; i < kTextRows; ++i) {
    size_t n = static_cast<size_t>(first + i);
    std::string text = n < lines.size() ? lines[n] : std::string();
    // Pads and cuts: each row is written at its full width, which wipes a longer line shown there
    // before.
    text.resize(kTextWidth, ' ');
    FASTPRNT(text, kFirstText + i, kLeft + 2, attr);
  }
  // Where the window is in the text, right-aligned on the divider row.
  int last = std::min<int>(first + kTextRows, static_cast<int>(lines.size()));
  // With first = 20 and 100 lines this reads " 21-40 of 100 "; an empty text gives 0-0 of 0.
  std::string where = " " + std::to_string(lines.empty() ? 0 : first + 1) + "-" +
                      std::to_string(last) + " of " + std::to_string(lines.size()) + " ";
  // The readout changes its length, so the divider's columns 59 to 78 are redrawn first; otherwise
  // a shorter readout would leave characters of the longer one. It ends at column 78.
  FASTPRNT(std::string(20, '\xC4'), kBottom - 2, kRight - 21, attr);
  FASTPRNT(where, kBottom - 2, kRight - 1 - static_cast<int>(where.size()), attr);
}

}  // namespace

// Built at the first call and kept until the program ends, so HELPMATE can hold a reference to it.
// An entry longer than 76 characters would lose its end in drawText.
const std::vector<std::string>& desktopHelp() {
  static const std::vector<std::string> text = {
      "THE DESKTOP",
      "",
      "Row 1 is the menu bar, row 2 the date and time, row 25 the title line.",
      "Every command runs in the blue work area between them and gives it back",
      "blank when it ends.",
      "",
      "OPENING THE MENUS",
      "",
      "  Alt+letter   opens the menu whose title has that highlighted letter:",
      "               Alt+F File, Alt+I Directory, Alt+D Disk, Alt+O Office,",
      "               Alt+P Printers, Alt+T Tools, Alt+U Utilities, Alt+H Help,",
      "               Alt+X Exit.",
      "  F10          opens the bar on the menu used last (File after a",
      "               restart), as pressing Alt alone does.",
      "  Mouse        press the left button on row 1; click a title to open",
      "               its menu and an entry to choose it.",
      "",
      "INSIDE A MENU",
      "",
      "  Left, Right  move to the neighbouring menu.",
      "  Up, Down     move between the entries.",
      "  Enter        chooses the highlighted entry.",
      "  letter       chooses the entry with that highlighted letter.",
      "  Esc          closes the menu without a choice.",
      "",
      "THE MENUS",
      "",
      "  File         compare, copy, delete, merge, move and rename files,",
      "               set their attributes, list a directory.",
      "  Directory    change, show, make, move, remove and rename directories.",
      "  Disk         backup, restore, format, check and copy disks, change",
      "               and show the default drive, set up a RAM drive, set the",
      "               volume label, restart the desktop, park the drive.",
      "  Office       the office manager.      Printers   the printer program.",
      "  Tools        archive viewer, file find, file search, file view, a",
      "               DOS prompt (type EXIT to come back), the virus scanner",
      "               and a program runner.",
      "  Utilities    programmer's accessories, date and time setting, system",
      "               information, keyboard functions and conversions.",
      "  Help         this window.              Exit       leaves Corvelle.",
      "",
      "DIALOGUES",
      "",
      "Answer a question by typing a line and pressing Enter; an empty answer",
      "gives the command up and returns to the menu. Only the questions for",
      "the directory of a list take an empty answer as the current directory",
      "(Run Program still wants one typed).",
      "",
      "LIST DIALOGUES",
      "",
      "Copy, Delete, Move and Rename Files, the file attributes, the archive",
      "viewer, Run Program and the printers' F2 list the directory's files in",
      "a box; Change Directory lists the subdirectories of the root.",
      "",
      "  Up, Down     move the bar.       PgUp, PgDn   a boxful further.",
      "  Home, End    the first and the last entry.",
      "  Space        tags the highlighted entry (it stands between > and <),",
      "               or takes the tag off again.",
      "  Enter        ends the list: the command goes on with the tagged",
      "               entries, in the list's order. Enter with nothing tagged",
      "               acts on no file: the command ends without a change",
      "               (Copy and Move ask for the destination first; Change",
      "               Directory leaves the root current).",
      "  Other keys   only beep, Esc too: a list is left with Enter.",
      "",
      "Change Directory makes the first tagged directory current, Run Program",
      "runs the last tagged file, the archive viewer opens the first. In",
      "Directory List nothing is tagged: Enter closes it.",
      "",
      "SETTING THE DATE AND TIME",
      "",
      "Date Set and Time Set show the clock's fields, the highlighted one in",
      "black on grey. The arrow keys only beep there:",
      "",
      "  + and -      step the highlighted field up or down (round from the",
      "               last value to the first).",
      "  Tab          moves to the next field (after the last, the first).",
      "  Enter        sets the clock; a year after 2099 shows \"Year 1980-2099\"",
      "               and the box stays open.",
      "  Esc          leaves the clock as it was.",
      "",
      "The clock set there is the desktop's own: the calendar and the",
      "scheduler see it too, the computer's clock is never changed.",
      "",
      "THE DRIVES",
      "",
      "The DOS drives are directories of this computer. C: holds CRV.CFG,",
      "whose first line names the home drive, and the home directory \\CRV310",
      "with the programs and the appointment data in \\CRV310\\DATA. Another",
      "drive is your home directory. Long names show as 8.3 aliases such as",
      "LONG~K3F.TXT, made from the long name alone, so that an alias always",
      "names the same file. A floppy drive is ready while its directory exists;",
      "the disk utilities ask you to swap diskettes by changing what it holds.",
      "",
      "SETTINGS",
      "",
      "  ~/.config/corvelle/corvelle.ini  (under $XDG_CONFIG_HOME when set)",
      "      [drive C] path = ..., kind = fixed or floppy, label = ...,",
      "      size = 1440K (what a floppy holds; 1440K unless told);",
      "      [scan] database = ... for SCAN's virus signatures;",
      "      [state] dir = ... for the desktop's clock and other state.",
      "      It is written with the defaults on the first run.",
      "  CORVELLE_DRIVES   the whole drive map, for example",
      "      C=/tmp/t/c;D=/tmp/t/d;A=/tmp/t/a:floppy",
      "  CORVELLE_STATE    the state directory.",
      "  With these two set, no settings file is read or written.",
      "",
      "STARTING",
      "",
      "  crv10 [BW] [IM] [43|50]   IM turns the mouse off; 43 and 50 choose",
      "                            the taller text modes.",
      "  crv10 --install           links the programs into the home directory",
      "                            of your drive map and says what it did.",
  };
  return text;
}

void HELPMATE(int colour, const std::string& title, int topic, const std::string& helpFile) {
  Machine& m = pc();
  // A full copy, which must be made before the first drawing call because the closing loop takes
  // the covered cells from it.
  Screen saved = m.screen;
  bool cursorWas = m.console.cursorVisible();
  // The low four bits are the foreground, the next three the background: 112 is 0x70, so
  // foreground 0 on background 7. Bit 7 is dropped.
  int fg = colour & 15, bg = (colour >> 4) & 7;
  int attr = makeAttr(fg, bg);

  // fromFile has to live as long as the loop, since lines may refer to it.
  std::vector<std::string> fromFile = readHelpFile(helpFile);
  const std::vector<std::string>& lines = fromFile.empty() ? desktopHelp() : fromFile;
  // The largest index that still fills the window: 100 lines give 80, while 20 lines or fewer give
  // 0 and the text cannot scroll.
  int maxFirst = std::max(0, static_cast<int>(lines.size()) - kTextRows);

  DRAWBOX(kTop, kLeft, kBottom, kRight, 1, fg, bg, "");
  std::string heading = "[ " + title + " ]";
  // Centres the heading over the top frame line: "[ Help ]" has 8 characters and starts at (80 -
  // 8) / 2 + 1 = 37.
  FASTPRNT(heading, kTop, (80 - static_cast<int>(heading.size())) / 2 + 1, attr);
  DIVIDER(kBottom - 2, kLeft, kBottom - 2, kRight, horizontalDividerFor(1), fg, bg);
  std::string legend = kLegend;
  FASTPRNT(legend, kBottom - 1, (80 - static_cast<int>(legend.size())) / 2 + 1, attr);
  m.console.showCursor(false);

  // A topic past the end opens on the last full page, a negative one at the top.
  int first = std::clamp(topic, 0, maxFirst);
  for (;;) {
    drawText(lines, first, attr);
    Key k = m.waitKey();
    if (k.size() == 1 && k[0] == keys::kEsc) break;
    int before = first;
    // Cursor keys arrive as a zero byte and a code. Testing both bytes keeps an ordinary character
    // with the same code from scrolling.
    if (k.size() == 2 && k[0] == '\0') {
      switch (static_cast<unsigned char>(k[1])) {
        case keys::kUp:
          --first;
          break;
        case keys::kDown:
          ++first;
          break;
        case keys::kPgUp:
          first -= kTextRows;
          break;
        case keys::kPgDn:
          first += kTextRows;
          break;
        case keys::kHome:
          first = 0;
          break;
        case keys::kEnd:
          first = maxFirst;
          break;
        default:
          break;
      }
    }
    // The keys above may overshoot: PgDn from 75 with maxFirst 80 gives 95, which becomes 80. A
    // further PgDn changes nothing and so beeps.
    first = std::clamp(first, 0, maxFirst);
    if (first == before) ERRBEEP();  // nothing to move, or a key it does not know
  }

  // Give back what the window covered, with the cursor as it was and no key
  // of the viewer left over.
  for (int i = 0; i < m.screen.cellCount() && i < saved.cellCount(); ++i)
    m.screen.cell(i) = saved.cell(i);
  m.console.showCursor(cursorWas);
  m.keyboard.flush();
}

}  // namespace crv
