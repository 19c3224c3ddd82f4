// crvkb, Keyboard Functions: a key tester. Every key pressed is shown with
// its PC code (character or scan code), the shift-state bits held with it
// and the bytes the terminal sent for it, and a check list says which of the
// keys that terminals often swallow (Alt+letter, F10, Ctrl+arrows,
// Ctrl+Enter) have arrived. It is what to read when a key combination does
// not work.
#pragma once

#include <string>

#include "companions/frame/frame.h"
#include "platform/pc/keyboard.h"

namespace crv {

const CompanionInfo& keyTestInfo();
// Runs until Esc is pressed twice; the program then starts the shell again.
void CRVKB(const std::string& tail);

// A key's name as the PC keyboard labels it ("Ctrl+Right", "F10", "a",
// "Ctrl+C"); alt: the key came with the Alt bit set.
std::string keyName(const Key& key, bool alt);
// Terminal bytes as they can be read: ESC as "ESC", control bytes as ^X,
// other bytes beyond ASCII in hex.
std::string rawText(const std::string& bytes);

}  // namespace crv
