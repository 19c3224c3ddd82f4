// A small program on the terminal backend for its end-to-end tests. It draws
// a title on row 1 ("termprobe" yellow on blue) and then shows on row 3 the
// last input as the programs see it:
//   "k<n>"  a character, "x<n>" 0 + scan code, "alt+<c>" a letter that came
//   with the Alt bit, "tap" the Alt bit alone;
// on row 4 the mouse ("m <row>,<col>,<buttons>") and on row 5 a count of keys.
// Keys with a job: "q" ends normally, "b" sounds the speaker, "e" ends with an
// error report, "c" crashes (abort), "h" hides and "v" shows the cursor.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/terminal.h"
#include "platform/pc/clock.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"

namespace {

void show(crv::Machine& m, int row, const std::string& text) {
  m.console.color(15, 1);
  m.console.locate(row, 1);
  std::string line = text;
  line.resize(40, ' ');
  m.console.print(line);
}

int run() {
  crv::TerminalBackend terminal;
  std::string error;
  if (!terminal.open(&error)) throw crv::FatalError(error);
  crv::SystemClock clock;
  crv::Machine m(terminal, clock);
  m.console.color(14, 1);
  m.console.cls();
  m.console.print("termprobe");
  m.console.showCursor(false);
  int count = 0;
  int mouseRow = 0, mouseCol = 0, mouseButtons = -1;
  for (;;) {
    m.backend.pump(m);
    const bool alt = m.keyboard.shift17() & crv::Keyboard::kAltBit;
    auto k = m.keyboard.pop();
    if (m.mouse.row() != mouseRow || m.mouse.col() != mouseCol ||
        m.mouse.buttons() != mouseButtons) {
      mouseRow = m.mouse.row();
      mouseCol = m.mouse.col();
      mouseButtons = m.mouse.buttons();
      if (mouseButtons >= 0 && (mouseRow > 1 || mouseButtons)) {
        show(m, 4,
             "m " + std::to_string(mouseRow) + "," + std::to_string(mouseCol) + "," +
                 std::to_string(mouseButtons));
      }
    }
    if (!k) {
      if (alt) {
        show(m, 3, "tap");
        m.keyboard.shift17() &= static_cast<uint8_t>(~crv::Keyboard::kAltBit);
      }
      m.waitEvent(-1);
      continue;
    }
    std::string what;
    if (k->size() == 2) {
      what = "x" + std::to_string(static_cast<uint8_t>((*k)[1]));
    } else if (alt) {
      what = std::string("alt+") + (*k)[0];
    } else {
      what = "k" + std::to_string(static_cast<uint8_t>((*k)[0]));
    }
    show(m, 3, what);
    show(m, 5, "keys " + std::to_string(++count));
    if (*k == "q") break;
    if (*k == "b") m.speaker.sound(800, 2);
    if (*k == "e") throw crv::FatalError("probe error report");
    if (*k == "c") {
      m.present();
      std::abort();
    }
    if (*k == "h") m.console.showCursor(false);
    if (*k == "v") {
      m.console.locate(10, 20);
      m.console.showCursor(true);
    }
  }
  m.present();
  return 0;
}

}  // namespace

int main() {
  try {
    return run();
  } catch (const crv::FatalError& e) {
    // The terminal has been given back by now: the message lands on the
    // main screen, in cooked mode.
    std::fprintf(stderr, "termprobe: %s\n", e.what());
    return 1;
  }
}
