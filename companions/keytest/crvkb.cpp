/*
 * Runs a full-screen key tester until Esc comes twice in a row. Each pass of CRVKB redraws the
 * box, the log and the check list from its local state, then takes at most one key. Alt taps reach
 * it as a running count rather than as keys, so it logs them by comparing counts before it handles
 * the key itself. keyName gives the label and rawText the readable bytes; logLine joins them into
 * a row that goes to the front of the log, newest on top.
 */
#include "companions/keytest/crvkb.h"

#include <cstdio>
#include <deque>

#include "kit/dialog.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kTop = 3, kBottom = 18, kLogRows = kBottom - kTop - 2;

// The extended keys by scan code.
const char* scanName(int scan) {
  switch (scan) {
    case 72:
      return "Up";
    case 80:
      return "Down";
    case 75:
      return "Left";
    case 77:
      return "Right";
    case 71:
      return "Home";
    case 79:
      return "End";
    case 73:
      return "PgUp";
    case 81:
      return "PgDn";
    case 82:
      return "Ins";
    case 83:
      return "Del";
    case 15:
      return "Shift+Tab";
    case 3:
      return "Ctrl+@";
    case 115:
      return "Ctrl+Left";
    case 116:
      return "Ctrl+Right";
    case 141:
      return "Ctrl+Up";
    case 145:
      return "Ctrl+Down";
    case 119:
      return "Ctrl+Home";
    case 117:
      return "Ctrl+End";
    case 132:
      return "Ctrl+PgUp";
    case 118:
      return "Ctrl+PgDn";
    case 146:
      return "Ctrl+Ins";
    case 147:
      return "Ctrl+Del";
    case 148:
      return "Ctrl+Tab";
    case 152:
      return "Alt+Up";
    case 160:
      return "Alt+Down";
    case 155:
      return "Alt+Left";
    case 157:
      return "Alt+Right";
    case 133:
      return "F11";
    case 134:
      return "F12";
    default:
      return nullptr;
  }
}

// The codes lie in runs of ten, one for each modifier, and the offset in a run gives the number:
// 97 is in the run from 94, 97 - 94 + 1 = 4, so Ctrl+F4. A code outside the runs gives an empty
// string, which keyName takes as no match.
std::string functionName(int scan) {
  struct Range {
    int first;
    const char* prefix;
  } ranges[] = {{59, ""}, {84, "Shift+"}, {94, "Ctrl+"}, {104, "Alt+"}};
  for (const Range& r : ranges)
    if (scan >= r.first && scan < r.first + 10)
      return std::string(r.prefix) + "F" + std::to_string(scan - r.first + 1);
  return {};
}

// One row of the log: the key, its character and scan code, the shift
// state and the terminal's bytes, in the header's columns.
std::string logLine(const std::string& name, const std::string& code, const std::string& scan,
                    const std::string& shifts, const std::string& raw) {
  char line[160];
  // The widths pad but do not cut, while snprintf stops at the buffer's end, so a long byte
  // sequence is shortened rather than overrunning it.
  std::snprintf(line, sizeof line, " %-19s %4s   %3s  %-17s %s", name.c_str(), code.c_str(),
                scan.c_str(), shifts.c_str(), rawText(raw).c_str());
  return line;
}

// Once seen, a check stays seen. CRVKB sets the entries by index, so their order in its table
// matters.
struct Check {
  const char* what;
  bool seen = false;
};

}  // namespace

// A NUL with a scan code behind it is an extended key, a single character a plain one; any other
// length leaves the name empty.
std::string keyName(const Key& key, bool alt) {
  std::string name;
  if (key.size() == 2 && key[0] == '\0') {
    const int scan = static_cast<unsigned char>(key[1]);
    if (const char* n = scanName(scan))
      name = n;
    else if (std::string f = functionName(scan); !f.empty())
      name = f;
    else
      name = "extended key " + std::to_string(scan);
  } else if (key.size() == 1) {
    const int c = static_cast<unsigned char>(key[0]);
    switch (c) {
      case 13:
        name = "Enter";
        break;
      case 10:
        name = "Ctrl+Enter";
        break;
      case 27:
        name = "Esc";
        break;
      case 8:
        name = "Backspace";
        break;
      case 9:
        name = "Tab";
        break;
      case 32:
        name = "Space";
        break;
      default:
        // Adding '@' (64) turns a control code back into its letter: 3 becomes 67, 'C'. Codes with
        // a key of their own are caught above, so Ctrl+M reads as Enter.
        if (c < 32)
          name = std::string("Ctrl+") + static_cast<char>('@' + c);
        else
          name = std::string(1, static_cast<char>(c));
    }
  }
  return alt ? "Alt+" + name : name;
}

std::string rawText(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    // ESC is tested before the other control codes, which would show it as ^[. The bytes 1B 5B 41
    // come out as "ESC [ A".
    if (c == 0x1b)
      out += "ESC";
    else if (c < 32)
      out += std::string("^") + static_cast<char>('@' + c);
    else if (c == 0x7f)
      out += "DEL";
    else if (c < 0x7f)
      out += static_cast<char>(c);
    else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", c);
      out += hex;
    }
  }
  return out;
}

const CompanionInfo& keyTestInfo() {
  static const CompanionInfo info{"crvkb", "Keyboard Functions", {}};
  return info;
}

void CRVKB(const std::string&) {
  Machine& m = pc();
  m.console.showCursor(false);
  clearWork();
  std::deque<std::string> log;
  Check checks[] = {{"Alt+letter"}, {"F10"}, {"Ctrl+arrows"}, {"Ctrl+Enter"}};
  bool lastEsc = false;
  // Taps made before the tester opened count as already shown.
  uint32_t seenTaps = m.keyboard.altTaps();
  const int attr = makeAttr(kDlgFg, kDlgBg);
  for (;;) {
    DRAWBOX(kTop, 2, kBottom, 79, 4, kDlgFg, kDlgBg, " Keys as they arrive ");
    FASTPRNT(" Key                 Char  Scan  Shift state       Terminal bytes", kTop + 1, 3,
             makeAttr(15, kDlgBg));
    for (int i = 0; i < kLogRows; ++i) {
      std::string line = i < static_cast<int>(log.size()) ? log[static_cast<size_t>(i)] : "";
      // The padding wipes what the last pass left in this row, and the same call cuts a long row
      // at the box's edge.
      line.resize(76, ' ');
      FASTPRNT(line, kTop + 2 + i, 3, attr);
    }
    std::string status = " Arrived here:";
    for (const Check& c : checks) status += std::string("  ") + c.what + (c.seen ? " yes" : " -");
    status.resize(80, ' ');
    FASTPRNT(status, 20, 1, makeAttr(15, kDlgBg));
    FASTPRNT(" A key that never shows here does not reach Corvelle in this terminal.    ", 21, 1,
             attr);
    drawKeyLine("Press any key to see what arrives  Esc twice: Quit");
    Key k = m.inkey();
    Keyboard& kb = m.keyboard;
    // Alt taps (the terminal's F10 stands for Alt pressed and let go alone)
    // are shown where they came: before the key typed after them.
    const uint32_t taps = k.empty() ? kb.altTaps() : kb.lastTapsBefore();
    for (; seenTaps < taps; ++seenTaps) {
      checks[1].seen = true;
      log.push_front(logLine("Alt alone (F10)", "", "", "Alt", kb.tapRaw()));
      // A tap between two Escs breaks the pair.
      lastEsc = false;
    }
    if (k.empty()) {
      kb.shift17() &= static_cast<uint8_t>(~Keyboard::kAltBit);
      if (taps == seenTaps) m.waitEvent(-1);
      while (log.size() > static_cast<size_t>(kLogRows)) log.pop_back();
      continue;
    }
    const bool alt = kb.lastWasAltLetter();
    const uint8_t state = kb.shift17();
    std::string name = keyName(k, alt), code, scan;
    char buf[16];
    // An extended key shows its leading 00 under Char and its code under Scan; a plain key fills
    // Char alone. The empty key has been dealt with above, so k[0] exists.
    if (k.size() == 2) {
      std::snprintf(buf, sizeof buf, "%3d", static_cast<unsigned char>(k[1]));
      scan = buf;
      code = "  00";
    } else {
      std::snprintf(buf, sizeof buf, "%4d", static_cast<unsigned char>(k[0]));
      code = buf;
    }
    if (alt) checks[0].seen = true;
    // These names must match scanName's letter for letter.
    for (const char* ctrlArrow : {"Ctrl+Left", "Ctrl+Right", "Ctrl+Up", "Ctrl+Down"})
      if (name == ctrlArrow) checks[2].seen = true;
    if (name == "Ctrl+Enter") checks[3].seen = true;
    std::string shifts;
    if (alt) shifts += "Alt ";
    // The masks are the PC BIOS shift flags: 04 Ctrl, 01 and 02 the two Shift keys, 40 Caps Lock,
    // 20 Num Lock.
    if (state & 0x04) shifts += "Ctrl ";
    if (state & 0x03) shifts += "Shift ";
    if (state & 0x40) shifts += "Caps ";
    if (state & 0x20) shifts += "Num ";
    log.push_front(logLine(name, code, scan, shifts.empty() ? "-" : shifts, kb.lastRaw()));
    while (log.size() > static_cast<size_t>(kLogRows)) log.pop_back();
    const bool esc = k.size() == 1 && k[0] == 27 && !alt;
    if (esc && lastEsc) return;
    lastEsc = esc;
  }
}

}  // namespace crv
