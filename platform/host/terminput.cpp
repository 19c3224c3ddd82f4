#include "platform/host/terminput.h"

#include <algorithm>

#include "platform/pc/cp437.h"
#include "platform/pc/machine.h"

// Sequences follow xterm's "Control Sequences" document (CSI and SS3 keys,
// modifier parameters, modifyOtherKeys, SGR 1006 and X10 mouse, bracketed
// paste), the kitty keyboard protocol (CSI u), the Linux console's F1-F5 and
// rxvt's own forms for modified keys.

namespace crv {
namespace {

constexpr uint8_t kEsc = 0x1b;
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Scan codes of a navigation key, unshifted and with Ctrl or Alt.
struct Nav {
  int plain, ctrl, alt;
};
constexpr Nav kUp{72, 141, 152}, kDown{80, 145, 160}, kLeft{75, 115, 155}, kRight{77, 116, 157};
constexpr Nav kHome{71, 119, 151}, kEnd{79, 117, 159}, kPgUp{73, 132, 153}, kPgDn{81, 118, 161};
constexpr Nav kIns{82, 146, 162}, kDel{83, 147, 163};

// An xterm modifier parameter is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
struct Mods {
  bool shift, alt, ctrl;
};
Mods mods(int param) {
  int bits = param > 1 ? param - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

int navScan(const Nav& n, int mod) {
  Mods m = mods(mod);
  return m.alt ? n.alt : m.ctrl ? n.ctrl : n.plain;
}

// A navigation key with the shift keys held as the PC's shift-state byte
// gives them, so that programs can tell Shift+arrow (marking) from the arrow.
InputEvent navEvent(const Nav& n, int mod) {
  InputEvent ev = InputEvent::ofKey(keys::ext(navScan(n, mod)));
  Mods m = mods(mod);
  ev.shift = static_cast<uint8_t>((m.shift ? 0x02 : 0) | (m.ctrl ? 0x04 : 0));
  return ev;
}

// F1-F12 with the PC's Shift, Ctrl and Alt scan codes; 0 for plain F10,
// which the terminal gives to the Alt tap.
int functionScan(int n, int mod) {
  Mods m = mods(mod);
  if (n <= 10) {
    int base = m.alt ? 104 : m.ctrl ? 94 : m.shift ? 84 : 59;
    if (base == 59 && n == 10) return 0;
    return base + n - 1;
  }
  int base = m.alt ? 139 : m.ctrl ? 137 : m.shift ? 135 : 133;
  return base + n - 11;
}

}  // namespace

void deliver(Machine& m, const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::kKey:
      m.keyboard.push(ev.key, ev.shift, ev.raw);
      break;
    case InputEvent::kAltLetter:
      m.keyboard.pushAltLetter(ev.letter, ev.shift, ev.raw);
      break;
    case InputEvent::kAltTap:
      m.keyboard.tapAlt(ev.raw);
      break;
    case InputEvent::kMouse:
      // A terminal larger than the PC screen reports cells beyond it.
      m.mouse.report(std::min(ev.row, m.screen.rows()), std::min(ev.col, Screen::kCols),
                     ev.buttons);
      break;
    case InputEvent::kWheel:
      m.mouse.wheel(ev.buttons);
      break;
    case InputEvent::kButtonsLost:
      m.mouse.lose(ev.buttons);
      break;
  }
}

void TermInput::feed(std::string_view bytes) {
  buf_.append(bytes);
  parse(false);
}

void TermInput::expire() {
  parse(true);
}

void TermInput::endPaste() {
  if (!paste_) return;
  paste_ = false;
  pasteCr_ = false;
  // What waits (the start of an end marker, a lone ESC) has waited longer
  // than the ESC delay: a lone ESC is the Esc key, a cut sequence is dropped.
  parse(true);
}

std::vector<InputEvent> TermInput::take() {
  std::vector<InputEvent> out;
  out.swap(events_);
  return out;
}

void TermInput::parse(bool final) {
  final_ = final;
  size_t pos = 0;
  while (pos < buf_.size()) {
    if (paste_) {
      if (!parsePaste(pos)) break;
      continue;
    }
    if (skipCsi_) {
      const auto c = static_cast<uint8_t>(buf_[pos]);
      if (c < 0x20 || c > 0x7e) {
        skipCsi_ = false;  // broken off; the byte is read as itself
        continue;
      }
      skipCsi_ = c < 0x40;
      ++pos;
      continue;
    }
    ByteSource src(buf_, pos);
    const size_t before = events_.size();
    if (parseOne(src) == ParseResult::kRejected) break;  // waits for more bytes
    for (size_t i = before; i < events_.size(); ++i)
      events_[i].raw = buf_.substr(pos, src.pos() - pos);
    pos = src.pos();
  }
  buf_.erase(0, pos);
}

// Rejected means "wait for more bytes"; everything else has moved the source on.
ParseResult TermInput::parseOne(ByteSource& src) {
  const size_t start = src.pos();
  uint8_t c = 0;
  src.get(c);
  if (c == kEsc) {
    ParseResult r = parseEscape(src);
    if (r != ParseResult::kRejected) return r;
    if (src.starved() && !final_) return r;
    // Nothing that ESC can start: it is the Esc key, and what follows is
    // read again on its own.
    src.seek(start + 1);
    key(keys::ch(keys::kEsc));
    return ParseResult::kAccepted;
  }
  if (c >= 0x80) return parseUtf8(src);
  switch (c) {
    case '\r':
      key(keys::ch(keys::kEnter));
      break;
    case '\n':  // ^J is what Ctrl+Enter sends on most terminals
      key(keys::ch(keys::kCtrlEnter));
      break;
    case 0x7f:
    case 0x08:
      key(keys::ch(keys::kBackspace));
      break;
    case 0x00:  // Ctrl+@ / Ctrl+Space
      key(keys::ext(3));
      break;
    default:  // printable ASCII, Tab and the other Ctrl+letters are what a PC gives
      key(keys::ch(c));
  }
  return ParseResult::kAccepted;
}

ParseResult TermInput::starvedResult() const {
  // A sequence cut short stays until more bytes come; once the delay has
  // passed it is dropped rather than typed as characters.
  return final_ ? ParseResult::kIgnored : ParseResult::kRejected;
}

// Pre: the lead byte (>= 0x80) has been consumed.
ParseResult TermInput::parseUtf8(ByteSource& src) {
  const size_t start = src.pos() - 1;
  const int n = utf8Length(static_cast<uint8_t>(buf_[start]));
  if (n > 1 && buf_.size() - start < static_cast<size_t>(n)) {
    // Check what there is, so that a bad byte is not waited on.
    bool prefixOk = true;
    for (size_t i = start + 1; i < buf_.size(); ++i) {
      prefixOk = prefixOk && (static_cast<uint8_t>(buf_[i]) & 0xC0) == 0x80;
    }
    if (prefixOk) {
      if (!final_) return ParseResult::kRejected;
      src.seek(start + 1);
      return ParseResult::kIgnored;
    }
  }
  size_t pos = start;
  char32_t u = 0;
  if (!decodeUtf8(buf_, pos, u)) {
    src.seek(start + 1);
    return ParseResult::kIgnored;
  }
  src.seek(pos);
  int b = unicodeToCp437(u);
  if (b < 0) return ParseResult::kIgnored;  // a PC could not type it either
  key(keys::ch(b));
  return ParseResult::kAccepted;
}

// Pre: ESC consumed.
ParseResult TermInput::parseEscape(ByteSource& src) {
  uint8_t c = 0;
  if (!src.get(c)) return ParseResult::kRejected;
  if (c == '[') return parseCsi(src);
  if (c == 'O') {
    ParseResult r = parseSs3(src);
    if (r == ParseResult::kRejected && src.starved() && final_) {
      keyboardEvent(InputEvent::ofAltLetter('O'));  // ESC O alone is Alt+Shift+O
      return ParseResult::kAccepted;
    }
    return r;
  }
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    keyboardEvent(InputEvent::ofAltLetter(static_cast<char>(c)));
    return ParseResult::kAccepted;
  }
  if (c >= '1' && c <= '9') {
    key(keys::ext(120 + c - '1'));  // Alt+1..Alt+9
    return ParseResult::kAccepted;
  }
  switch (c) {
    case '0':
      key(keys::ext(129));
      return ParseResult::kAccepted;
    case '-':
      key(keys::ext(130));
      return ParseResult::kAccepted;
    case '=':
      key(keys::ext(131));
      return ParseResult::kAccepted;
    case 0x7f:
    case 0x08:
      key(keys::ext(14));  // Alt+Backspace
      return ParseResult::kAccepted;
  }
  if (c > ' ' && c < 0x7f) return ParseResult::kIgnored;  // Alt+punctuation: nothing here
  src.unget();
  return ParseResult::kRejected;
}

// Pre: ESC O consumed.
ParseResult TermInput::parseSs3(ByteSource& src) {
  uint8_t c = 0;
  int mod = 1;
  if (!src.get(c)) return ParseResult::kRejected;
  if (c >= '1' && c <= '9') {  // an old form with the modifier before the final
    mod = c - '0';
    if (!src.get(c)) return ParseResult::kRejected;
  }
  switch (c) {
    case 'A':
      keyboardEvent(navEvent(kUp, mod));
      break;  // Up
    case 'B':
      keyboardEvent(navEvent(kDown, mod));
      break;  // Down
    case 'C':
      keyboardEvent(navEvent(kRight, mod));
      break;  // Right
    case 'D':
      keyboardEvent(navEvent(kLeft, mod));
      break;  // Left
    case 'H':
      keyboardEvent(navEvent(kHome, mod));
      break;  // Home
    case 'F':
      keyboardEvent(navEvent(kEnd, mod));
      break;  // End
    case 'a':
      key(keys::ext(kUp.ctrl));
      break;  // rxvt Ctrl+Up
    case 'b':
      key(keys::ext(kDown.ctrl));
      break;  // rxvt Ctrl+Down
    case 'c':
      key(keys::ext(kRight.ctrl));
      break;  // rxvt Ctrl+Right
    case 'd':
      key(keys::ext(kLeft.ctrl));
      break;  // rxvt Ctrl+Left
    case 'P':
    case 'Q':
    case 'R':
    case 'S':  // F1-F4
      key(keys::ext(functionScan(c - 'P' + 1, mod)));
      break;
    case 'M':
      key(keys::ch(mods(mod).ctrl ? keys::kCtrlEnter : keys::kEnter));
      break;  // keypad Enter
    case 'j':
      key(keys::ch('*'));
      break;  // keypad keys in application mode
    case 'k':
      key(keys::ch('+'));
      break;
    case 'm':
      key(keys::ch('-'));
      break;
    case 'n':
      key(keys::ch('.'));
      break;
    case 'o':
      key(keys::ch('/'));
      break;
    default:
      if (c >= 'p' && c <= 'y') {
        key(keys::ch('0' + c - 'p'));  // keypad digits in application mode
        break;
      }
      if (c < 0x40 || c > 0x7e) {
        src.unget();  // not a key: ESC O was Alt+Shift+O
        keyboardEvent(InputEvent::ofAltLetter('O'));
        return ParseResult::kAccepted;
      }
      return ParseResult::kIgnored;
  }
  return ParseResult::kAccepted;
}

// Pre: ESC [ consumed.
ParseResult TermInput::parseCsi(ByteSource& src) {
  uint8_t c = 0;
  if (!src.get(c)) return starvedResult();
  if (c == '<') return parseSgrMouse(src);
  if (c == 'M') return parseX10Mouse(src);
  if (c == '[') {  // Linux console F1-F5: ESC [ [ A .. ESC [ [ E
    if (!src.get(c)) return starvedResult();
    if (c >= 'A' && c <= 'E') {
      key(keys::ext(functionScan(c - 'A' + 1, 1)));
      return ParseResult::kAccepted;
    }
    return ParseResult::kIgnored;
  }
  src.unget();

  // Parameters, an optional private marker, intermediates and the final byte.
  constexpr int kMaxBytes = 64;
  std::vector<int> params;
  int current = -1;  // -1: no digits in this parameter yet
  bool sub = false;  // inside a ':' sub-parameter, which is skipped
  bool priv = false;
  for (int n = 0; n < kMaxBytes; ++n) {
    if (!src.get(c)) return starvedResult();
    if (c >= '0' && c <= '9') {
      if (!sub) current = std::min((current < 0 ? 0 : current) * 10 + (c - '0'), 1'000'000);
    } else if (c == ';') {
      params.push_back(current);
      current = -1;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '<' && c <= '?') {
      priv = true;
    } else if (c == '$' && !priv) {  // rxvt: Shift+key ends with '$'
      params.push_back(current);
      return csiFinal(params, c);
    } else if (c >= 0x20 && c <= 0x2f) {
      priv = true;  // intermediates start replies and settings, never keys
    } else if (c >= 0x40 && c <= 0x7e) {
      params.push_back(current);
      if (priv) return ParseResult::kIgnored;
      return csiFinal(params, c);
    } else {
      src.unget();  // a control byte breaks the sequence off
      return ParseResult::kIgnored;
    }
  }
  skipCsi_ = true;  // too long to be anything we know: drop it up to its final byte
  return ParseResult::kIgnored;
}

ParseResult TermInput::csiFinal(const std::vector<int>& params, uint8_t final) {
  auto param = [&](size_t i, int dflt) {
    return i < params.size() && params[i] >= 0 ? params[i] : dflt;
  };
  const int p0 = param(0, 1);
  int mod = param(1, 1);
  switch (final) {
    case 'A':
      keyboardEvent(navEvent(kUp, mod));
      return ParseResult::kAccepted;  // Up
    case 'B':
      keyboardEvent(navEvent(kDown, mod));
      return ParseResult::kAccepted;  // Down
    case 'C':
      keyboardEvent(navEvent(kRight, mod));
      return ParseResult::kAccepted;  // Right
    case 'D':
      keyboardEvent(navEvent(kLeft, mod));
      return ParseResult::kAccepted;  // Left
    case 'H':
      keyboardEvent(navEvent(kHome, mod));
      return ParseResult::kAccepted;  // Home
    case 'F':
      keyboardEvent(navEvent(kEnd, mod));
      return ParseResult::kAccepted;  // End
    case 'a':
      keyboardEvent(navEvent(kUp, 2));
      return ParseResult::kAccepted;  // rxvt Shift+Up
    case 'b':
      keyboardEvent(navEvent(kDown, 2));
      return ParseResult::kAccepted;  // rxvt Shift+Down
    case 'c':
      keyboardEvent(navEvent(kRight, 2));
      return ParseResult::kAccepted;  // rxvt Shift+Right
    case 'd':
      keyboardEvent(navEvent(kLeft, 2));
      return ParseResult::kAccepted;  // rxvt Shift+Left
    case 'Z':
      key(keys::ext(15));
      return ParseResult::kAccepted;  // Shift+Tab
    case 'P':
    case 'Q':
    case 'R':
    case 'S': {  // F1-F4
      int scan = functionScan(final - 'P' + 1, mod);
      if (scan)
        key(keys::ext(scan));
      else
        keyboardEvent(InputEvent::ofAltTap());
      return ParseResult::kAccepted;
    }
    case 'u':  // kitty: CSI code ; modifiers u
      emitCode(p0, mod);
      return ParseResult::kAccepted;
    case '~':
    case '^':
    case '$':
    case '@':
      break;
    case 'O':  // focus out: the terminal reports no mouse button from here on
      if (params.size() == 1 && params[0] < 0) loseButtons(0);
      return ParseResult::kIgnored;
    default:
      return ParseResult::kIgnored;  // focus in and the like
  }
  // rxvt puts the modifier in the final byte: ^ Ctrl, $ Shift, @ Ctrl+Shift.
  if (final == '^') mod = 5;
  if (final == '$') mod = 2;
  if (final == '@') mod = 6;
  int fkey = 0;
  switch (p0) {
    case 1:
    case 7:
      keyboardEvent(navEvent(kHome, mod));
      return ParseResult::kAccepted;  // Home
    case 2:
      keyboardEvent(navEvent(kIns, mod));
      return ParseResult::kAccepted;  // Ins
    case 3:
      keyboardEvent(navEvent(kDel, mod));
      return ParseResult::kAccepted;  // Del
    case 4:
    case 8:
      keyboardEvent(navEvent(kEnd, mod));
      return ParseResult::kAccepted;  // End
    case 5:
      keyboardEvent(navEvent(kPgUp, mod));
      return ParseResult::kAccepted;  // PgUp
    case 6:
      keyboardEvent(navEvent(kPgDn, mod));
      return ParseResult::kAccepted;  // PgDn
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      fkey = p0 - 10;
      break;  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      fkey = p0 - 11;
      break;  // F6-F10
    case 23:
    case 24:
      fkey = p0 - 12;
      break;  // F11, F12
    // rxvt sends Shift+F3..F10 as the codes of F13..F20.
    case 25:
    case 26:
      fkey = p0 - 22;
      mod = 2;
      break;
    case 28:
    case 29:
      fkey = p0 - 23;
      mod = 2;
      break;
    case 31:
    case 32:
    case 33:
    case 34:
      fkey = p0 - 24;
      mod = 2;
      break;
    case 27:  // modifyOtherKeys: CSI 27 ; modifiers ; code ~
      if (final != '~' || params.size() < 3) return ParseResult::kIgnored;
      emitCode(param(2, 0), mod);
      return ParseResult::kAccepted;
    case 200:
      paste_ = true;
      pasteCr_ = false;
      return ParseResult::kAccepted;
    default:
      return ParseResult::kIgnored;
  }
  int scan = functionScan(fkey, mod);
  if (scan)
    key(keys::ext(scan));
  else
    keyboardEvent(InputEvent::ofAltTap());
  return ParseResult::kAccepted;
}

// A key given by its Unicode code and xterm modifier (kitty CSI u and
// modifyOtherKeys), as the PC would have delivered it.
void TermInput::emitCode(int code, int mod) {
  const Mods m = mods(mod);
  switch (code) {
    case 13:
    case 57414:  // keypad Enter
      key(keys::ch(m.ctrl ? keys::kCtrlEnter : keys::kEnter));
      return;
    case 9:
      key(m.shift ? keys::ext(15) : m.ctrl ? keys::ext(148) : keys::ch(keys::kTab));
      return;
    case 27:
      key(keys::ch(keys::kEsc));
      return;
    case 8:
    case 127:
      key(m.alt ? keys::ext(14) : m.ctrl ? keys::ch(127) : keys::ch(keys::kBackspace));
      return;
  }
  if (code < 32 || code > 0x10FFFF) return;
  const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
  if (letter) {
    char c = static_cast<char>(code);
    if (m.shift && c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    if (m.alt) {
      keyboardEvent(InputEvent::ofAltLetter(c));
    } else if (m.ctrl) {
      key(keys::ch(c & 0x1f));
    } else {
      key(keys::ch(c));
    }
    return;
  }
  if (m.alt && code >= '0' && code <= '9') {
    key(keys::ext(code == '0' ? 129 : 120 + code - '1'));
    return;
  }
  int b = unicodeToCp437(static_cast<char32_t>(code));
  if (b >= 32) key(keys::ch(b));
}

// Pre: ESC [ < consumed. Form: button ; column ; row, then M (press or
// motion) or m (release).
ParseResult TermInput::parseSgrMouse(ByteSource& src) {
  int v[3] = {0, 0, 0};
  int i = 0;
  for (int n = 0; n < 32; ++n) {
    uint8_t c = 0;
    if (!src.get(c)) return starvedResult();
    if (c >= '0' && c <= '9') {
      v[i] = std::min(v[i] * 10 + (c - '0'), 100'000);
    } else if (c == ';' && i < 2) {
      ++i;
    } else if ((c == 'M' || c == 'm') && i == 2) {
      return emitMouse(v[0], v[1], v[2], c == 'm');
    } else {
      if (c < 0x20) src.unget();
      return ParseResult::kIgnored;
    }
  }
  return ParseResult::kIgnored;
}

// Pre: ESC [ M consumed. Three bytes follow: button, column and row, each
// plus 32.
ParseResult TermInput::parseX10Mouse(ByteSource& src) {
  uint8_t b[3];
  for (uint8_t& x : b) {
    if (!src.get(x)) return starvedResult();
  }
  const int code = b[0] - 32;
  return emitMouse(code, b[1] - 32, b[2] - 32, (code & 32) == 0 && (code & 3) == 3);
}

ParseResult TermInput::emitMouse(int code, int col, int row, bool release) {
  if (code < 0) return ParseResult::kIgnored;
  if (code & 64) {
    // The wheel: codes 64 (up) and 65 (down); sideways tilts and releases
    // mean nothing here.
    if (release || (code & 2)) return ParseResult::kIgnored;
    events_.push_back(InputEvent::ofWheel((code & 1) ? 1 : -1));
    return ParseResult::kAccepted;
  }
  static constexpr int kBit[4] = {1, 4, 2, 0};  // terminal left/middle/right -> driver bits
  const int bit = kBit[code & 3];
  const bool motion = (code & 32) != 0;
  // A press of a button that is down, or a motion with none down, means the
  // terminal lost a release on the way.
  if (!release && !motion && bit && (buttons_ & bit)) loseButtons(buttons_ & ~bit);
  if (!release && motion && !bit) loseButtons(0);
  if (release) {
    buttons_ = bit ? buttons_ & ~bit : 0;  // X10 does not say which button went up
  } else if (bit) {
    buttons_ |= bit;  // a press, or a drag with the button held
  }
  events_.push_back(InputEvent::ofMouse(std::max(row, 1), std::max(col, 1), buttons_));
  return ParseResult::kAccepted;
}

// A key means the user is at the keyboard: a button that the terminal said
// was down and never let go of is taken as lost, so that nothing can keep
// the mouse driver waiting for a release that will not come.
void TermInput::keyboardEvent(InputEvent ev) {
  loseButtons(0);
  events_.push_back(std::move(ev));
}

// The driver lets go of the lost buttons without counting releases: a lost
// release is no click, and must not choose what lies under the pointer.
void TermInput::loseButtons(int stillDown) {
  if ((buttons_ & ~stillDown) == 0) return;
  buttons_ &= stillDown;
  events_.push_back(InputEvent::ofButtonsLost(buttons_));
}

// Inside a bracketed paste everything is text up to the end marker. Returns
// false when the bytes end in what may be the start of the marker.
bool TermInput::parsePaste(size_t& pos) {
  while (pos < buf_.size()) {
    const auto c = static_cast<uint8_t>(buf_[pos]);
    if (c == kEsc) {
      std::string_view rest = std::string_view(buf_).substr(pos);
      if (rest.starts_with(kPasteEnd)) {
        pos += kPasteEnd.size();
        paste_ = false;
        return true;
      }
      if (kPasteEnd.starts_with(rest)) return false;
      ++pos;  // an escape sequence inside pasted text is not obeyed
    } else if (c < 0x80) {
      pasteChar(c);
      ++pos;
    } else {
      const int n = utf8Length(c);
      if (n > 1 && buf_.size() - pos < static_cast<size_t>(n)) return false;
      char32_t u = 0;
      size_t p = pos;
      if (decodeUtf8(buf_, p, u)) {
        int b = unicodeToCp437(u);
        if (b >= 32) key(keys::ch(b));
        pos = p;
      } else {
        ++pos;
      }
      pasteCr_ = false;
    }
  }
  return false;
}

void TermInput::pasteChar(uint8_t c) {
  const bool wasCr = pasteCr_;
  pasteCr_ = c == '\r';
  if (c == '\r' || (c == '\n' && !wasCr)) {
    key(keys::ch(keys::kEnter));  // a pasted line break is Enter, whatever the line ending
  } else if (c == '\t' || (c >= 0x20 && c < 0x7f)) {
    key(keys::ch(c));
  }
  // other control characters in pasted text are dropped
}

}  // namespace crv
