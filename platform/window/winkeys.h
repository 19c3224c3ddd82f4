// The window's keys as the PC keyboard BIOS hands them over: a character, or
// the character 0 with a scan code for the keys and combinations that have
// no character (arrows, F keys, Alt+letter, Ctrl+arrows...). Printable
// characters come from the window's text events, so that the keyboard layout
// and dead keys work as the desktop has them.
#pragma once

#include <SDL2/SDL_keycode.h>

#include "platform/pc/keyboard.h"

namespace crv {

enum class KeyAction {
  kNothing,  // the BIOS gives nothing for it (a modifier, a combination it ignores)
  kText,     // the character comes with the text event that follows
  kKey,      // this key
};

// The key for `sym` pressed with the modifiers `mod`. `altBit` is the Alt
// bit of the shift-state byte as it is now: the BIOS makes Alt codes only
// while it is on, so a program that clears it (the menu engine does, on
// every pass) gets the plain letter although Alt is still held.
KeyAction biosKey(SDL_Keycode sym, uint16_t mod, bool altBit, Key& out);

// The scan code of a letter's key, for Alt+letter (0 when c is no letter).
int letterScanCode(char c);

}  // namespace crv
