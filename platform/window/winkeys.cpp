#include "platform/window/winkeys.h"

#include <cctype>

namespace crv {
namespace {

// A table entry's code: 0-255 a character, kExt + n the extended key n,
// kNone nothing.
constexpr int kExt = 0x100, kNone = -1;

struct Row {
  SDL_Keycode sym;
  int plain, shift, ctrl, alt;
};

constexpr int e(int scan) {
  return kExt + scan;
}

// Keys whose codes do not come from a character.
constexpr Row kKeys[] = {
    {SDLK_RETURN, 13, 13, 10, e(28)},
    {SDLK_KP_ENTER, 13, 13, 10, e(166)},
    {SDLK_ESCAPE, 27, 27, 27, e(1)},
    {SDLK_BACKSPACE, 8, 8, 127, e(14)},
    {SDLK_TAB, 9, e(15), e(148), e(165)},
    {SDLK_HOME, e(71), e(71), e(119), e(151)},
    {SDLK_UP, e(72), e(72), e(141), e(152)},
    {SDLK_PAGEUP, e(73), e(73), e(132), e(153)},
    {SDLK_LEFT, e(75), e(75), e(115), e(155)},
    {SDLK_RIGHT, e(77), e(77), e(116), e(157)},
    {SDLK_END, e(79), e(79), e(117), e(159)},
    {SDLK_DOWN, e(80), e(80), e(145), e(160)},
    {SDLK_PAGEDOWN, e(81), e(81), e(118), e(161)},
    {SDLK_INSERT, e(82), e(82), e(146), e(162)},
    {SDLK_DELETE, e(83), e(83), e(147), e(163)},
    {SDLK_F11, e(133), e(135), e(137), e(139)},
    {SDLK_F12, e(134), e(136), e(138), e(140)},
    {SDLK_KP_DIVIDE, '/', '/', e(149), e(164)},
    {SDLK_KP_MULTIPLY, '*', '*', e(150), e(55)},
    {SDLK_KP_MINUS, '-', '-', e(142), e(74)},
    {SDLK_KP_PLUS, '+', '+', e(144), e(78)},
};

// The keypad's digit keys: the digit with Num Lock (Shift inverts it), the
// cursor key without.
struct Pad {
  SDL_Keycode sym;
  char digit;
  int cursor, ctrl;
};
constexpr Pad kPad[] = {
    {SDLK_KP_7, '7', e(71), e(119)},      {SDLK_KP_8, '8', e(72), e(141)},
    {SDLK_KP_9, '9', e(73), e(132)},      {SDLK_KP_4, '4', e(75), e(115)},
    {SDLK_KP_5, '5', kNone, e(143)},      {SDLK_KP_6, '6', e(77), e(116)},
    {SDLK_KP_1, '1', e(79), e(117)},      {SDLK_KP_2, '2', e(80), e(145)},
    {SDLK_KP_3, '3', e(81), e(118)},      {SDLK_KP_0, '0', e(82), e(146)},
    {SDLK_KP_PERIOD, '.', e(83), e(147)},
};

// Alt and Ctrl with the keys of the typewriter block that are no letters.
struct Punct {
  char c;
  int ctrl, alt;
};
constexpr Punct kPunct[] = {
    {'1', kNone, e(120)}, {'2', e(3), e(121)},  {'3', kNone, e(122)}, {'4', kNone, e(123)},
    {'5', kNone, e(124)}, {'6', 30, e(125)},    {'7', kNone, e(126)}, {'8', kNone, e(127)},
    {'9', kNone, e(128)}, {'0', kNone, e(129)}, {'-', 31, e(130)},    {'=', kNone, e(131)},
    {'[', 27, e(26)},     {']', 29, e(27)},     {';', kNone, e(39)},  {'\'', kNone, e(40)},
    {'`', kNone, e(41)},  {'\\', 28, e(43)},    {',', kNone, e(51)},  {'.', kNone, e(52)},
    {'/', kNone, e(53)},  {' ', ' ', ' '},
};

KeyAction give(int code, Key& out) {
  if (code == kNone) return KeyAction::kNothing;
  out = code >= kExt ? keys::ext(code - kExt) : keys::ch(code);
  return KeyAction::kKey;
}

bool isModifier(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace

int letterScanCode(char c) {
  static constexpr int kScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'z' ? kScan[c - 'a'] : 0;
}

KeyAction biosKey(SDL_Keycode sym, uint16_t mod, bool altBit, Key& out) {
  if (isModifier(sym)) return KeyAction::kNothing;
  const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL;
  const bool altHeld = mod & KMOD_ALT;
  // Alt codes need the shift-state bit; with it cleared the key is read as
  // if Alt were up.
  const bool alt = altHeld && altBit;
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const int n = sym - SDLK_F1;
    return give(e(alt ? 104 + n : ctrl ? 94 + n : shift ? 84 + n : 59 + n), out);
  }
  for (const Row& r : kKeys) {
    if (r.sym == sym) return give(alt ? r.alt : ctrl ? r.ctrl : shift ? r.shift : r.plain, out);
  }
  for (const Pad& p : kPad) {
    if (p.sym != sym) continue;
    if (alt) return KeyAction::kNothing;  // Alt+digits on the keypad make a character on release
    if (ctrl) return give(p.ctrl, out);
    const bool digits = static_cast<bool>(mod & KMOD_NUM) != shift;
    return give(digits ? p.digit : p.cursor, out);
  }
  if (sym >= 'a' && sym <= 'z') {
    if (alt) return give(e(letterScanCode(static_cast<char>(sym))), out);
    if (ctrl) return give(sym - 'a' + 1, out);
    if (altHeld) {
      // Alt held but its bit cleared: the plain letter, which the text
      // event may or may not carry, so it is made here.
      const bool upper = shift != static_cast<bool>(mod & KMOD_CAPS);
      return give(upper ? std::toupper(sym) : sym, out);
    }
    return KeyAction::kText;
  }
  if (sym < 128) {
    for (const Punct& p : kPunct) {
      if (p.c != sym) continue;
      if (alt) return give(p.alt, out);
      if (ctrl) return give(p.ctrl, out);
      if (altHeld && !shift) return give(sym, out);
      break;
    }
  }
  // Other combinations with Ctrl or Alt give nothing; everything else is a
  // character of the layout, delivered by the text event.
  return ctrl || alt ? KeyAction::kNothing : KeyAction::kText;
}

}  // namespace crv
