#include "commands/fileops/crittrap.h"

#include "platform/dos/dos.h"
#include "platform/pc/machine.h"

namespace crv {
namespace {

// One trap for the whole program: only one routine uses it at a time.
int trapCode = 0;
Dos::CriticalHandler savedHandler;

}  // namespace

void TRAPON() {
  trapCode = 0;
  if (!pc().dos) return;
  savedHandler = pc().dos->setCriticalHandler([](int number) {
    if (trapCode == 0) trapCode = number + 1;
  });
}

void TRAPCHECK(int& failed, int& result) {
  if (trapCode == 0) return;
  result = trapCode + 18;
  failed = 1;
}

void TRAPOFF() {
  if (pc().dos) pc().dos->setCriticalHandler(std::move(savedHandler));
  savedHandler = nullptr;
}

int TRAPCODE() {
  return trapCode;
}

}  // namespace crv
