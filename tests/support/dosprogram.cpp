#include "tests/support/dosprogram.h"

#include <cstdlib>
#include <stdexcept>

namespace crv::test {

using namespace std::string_literals;

std::string makerProgram(const std::string& text, uint8_t code) {
  auto word = [](unsigned v) { return std::string{char(v & 0xff), char(v >> 8)}; };
  std::string c;
  c += "\xBE\x81\x00"s;             // mov si, 81h         the command tail
  c += "\xAC\x3C\x20\x74\xFB";      // lodsb; cmp al,' '; je back   blanks skipped
  c += "\x8D\x54\xFF";              // lea dx, [si-1]      the name starts here
  c += "\x3C\x0D\x74\x03";          // cmp al, 0Dh; je +3  the tail ends with CR
  c += "\xAC\xEB\xF9";              // lodsb; jmp back
  c += "\xC6\x44\xFF\x00"s;         // mov byte [si-1], 0  the name ends there
  c += "\xB4\x3C\x31\xC9\xCD\x21";  // mov ah,3Ch; xor cx,cx; int 21h   create
  c += "\x89\xC3";                  // mov bx, ax
  const size_t textAt = 0x100 + c.size() + 19;
  c += "\xB4\x40\xB9" + word(static_cast<unsigned>(text.size()));  // mov ah,40h; mov cx,len
  c += "\xBA" + word(static_cast<unsigned>(textAt));               // mov dx, text
  c += "\xCD\x21";                                                 // int 21h   write
  c += "\xB4\x3E\xCD\x21";                                         // mov ah,3Eh; int 21h   close
  c += std::string("\xB8") + char(code) + "\x4C\xCD\x21";          // mov ax,4Cxxh; int 21h
  if (0x100 + c.size() != textAt) throw std::logic_error("the text is not where the code says");
  return c + text;
}

std::string endlessProgram() {
  return "\xEB\xFE";
}

bool dosboxInstalled() {
  return std::system("command -v dosbox >/dev/null 2>&1") == 0;
}

}  // namespace crv::test
