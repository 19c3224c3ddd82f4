// Fuzz target for the terminal input parser, with the menu engine behind it.
// Run with clang's libFuzzer: make fuzz FUZZ_SECONDS=600 (a build in
// build-fuzz with CRV_FUZZ=ON). The ordinary build replays the seed corpus,
// fuzz/corpus/terminput, as a test.
//
// The first byte of each input chooses where reads are split and whether
// the ESC delay runs out after each, so that partial sequences are
// exercised as well.
//
// Two properties are checked. The parser's events are well formed and
// nothing waits once the delay has passed. And no input leaves the desktop
// in a state from which keys stop working: the bytes go through the parser
// into an idle loop that opens the menu engine on Alt or a left press on the
// bar, as the shell does; after them come a few plain keys (Esc, then
// Enter), and by their end no activation may still be waiting for input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/headless.h"
#include "platform/host/terminput.h"
#include "platform/pc/machine.h"
#include "shell/crv10.h"
#include "shell/pulldown.h"

namespace {

std::vector<std::string_view> reads(std::string_view rest, size_t chunk) {
  std::vector<std::string_view> out;
  while (!rest.empty()) {
    out.push_back(rest.substr(0, chunk));
    rest.remove_prefix(out.back().size());
  }
  return out;
}

void checkParser(const std::vector<std::string_view>& parts, bool expireEach) {
  crv::TermInput in;
  for (std::string_view part : parts) {
    in.feed(part);
    if (expireEach && in.pending()) in.expire();
    for (const crv::InputEvent& e : in.take()) {
      // Every key is one character or 0 + a scan code; mouse cells are on screen.
      if (e.kind == crv::InputEvent::kKey && (e.key.empty() || e.key.size() > 2)) std::abort();
      if (e.kind == crv::InputEvent::kKey && e.key.size() == 2 && e.key[0] != '\0') std::abort();
      if (e.kind == crv::InputEvent::kMouse && (e.row < 1 || e.col < 1)) std::abort();
    }
  }
  in.expire();
  in.take();
  if (in.pending()) std::abort();  // after the delay nothing may wait
  in.endPaste();                   // a paste's pause ends it
  in.take();
  if (in.pending() || in.inPaste()) std::abort();
}

void checkDesktop(const std::vector<std::string_view>& parts, bool expireEach) {
  crv::ManualClock clock({1992, 2, 4, 9, 30, 0});
  crv::HeadlessBackend backend(clock);
  crv::Machine m(backend, clock);
  for (std::string_view part : parts) backend.terminal(std::string(part), expireEach);
  // Keys that end any activation: Esc cancels; should a sequence or a paste
  // swallow it, Enter opens a box and Enter chooses from it.
  backend.terminal("\x1b");
  for (int i = 0; i < 5; ++i) backend.terminal("\r");

  crv::MenuTable table = crv::loadMenuTable();
  int remembered = 1;
  for (int passes = 0;; ++passes) {
    if (passes > 100000) std::abort();  // the idle loop must get through the script
    int fn = 3, b = 0, c = 0, d = 0;
    m.mouse.call(fn, b, c, d);
    if ((b == 1 && d / 8 + 1 == 1) || (m.keyboard.shift17() & crv::Keyboard::kAltBit)) {
      m.keyboard.flush();
      int item = 1;
      try {
        crv::PULLDOWN(crv::MenuBar, 1, 1, 112, 124, 7, 79, table, 1, 1, remembered, 4, 1,
                      remembered, item);
      } catch (const crv::ScriptExhausted&) {
        std::abort();  // the plain keys did not reach the engine: stuck
      }
      continue;
    }
    if (backend.scriptEmpty()) break;
    m.waitEvent(clock.monoMs() + 1000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = (data[0] & 15) + 1;
  const bool expireEach = data[0] & 16;
  const auto parts =
      reads(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), chunk);
  checkParser(parts, expireEach);
  checkDesktop(parts, expireEach);
  return 0;
}
