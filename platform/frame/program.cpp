#include "platform/frame/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/display.h"
#include "platform/host/handover.h"
#include "platform/host/options.h"
#include "platform/host/products.h"
#include "platform/host/settings.h"
#include "platform/host/terminal.h"
#include "platform/host/windowmodule.h"
#include "platform/pc/cp437.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"

namespace crv {

// On a PC a program's last screen stays up after it ends; the terminal's
// alternate screen goes away with the program. So the last screen is
// written to the main screen once the terminal is given back (only then: a
// terminal without one still shows it): the rows up to
// the last one holding anything, trailing blanks dropped, in its colours when
// the output is a terminal.
static std::string lastScreenText(const Screen& s, const FrameEncoder* colours) {
  std::vector<std::string> rows;
  for (int r = 1; r <= s.rows(); ++r) {
    std::string line;
    int end = Screen::kCols;
    while (end >= 1 && (s.at(r, end).ch == ' ' || s.at(r, end).ch == 0)) --end;
    int attr = -1;
    for (int c = 1; c <= end; ++c) {
      const Cell& cell = s.at(r, c);
      if (colours && cell.attr != attr) {
        attr = cell.attr;
        line += colours->sgr(cell.attr);
      }
      line += cp437ToUtf8(cell.ch);
    }
    if (colours && attr >= 0) line += "\x1b[0m";
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const std::string& line : rows) out += line + "\n";
  return out;
}

int runProgram(const char* name, int argc, char** argv,
               const std::function<void(const std::string& tail)>& body) {
  // --window belongs to every program and is no part of the command tail.
  const bool windowOption = takeWindowOption(argc, argv);
  // Taken first, so that nothing this program starts inherits it.
  const std::optional<ScreenHandover> handed = takeHandover();
  std::string tail;
  if (std::optional<int> done = standardOptions(name, argc, argv, &tail)) return *done;
  int status = 0;
  std::string leftOnScreen, report;
  try {
    // Nothing is made on the disk until the program runs: not when it finds
    // no terminal or window, nor while its terminal is too small.
    Settings settings = loadSettings(/*makeFiles=*/false);
    SystemClock clock;
    const TerminalOptions options = TerminalOptions::fromSettings(&settings);
    const DisplayRequest request = displayRequest(windowOption, settings.get("screen", "display"));
    std::unique_ptr<Backend> backend;
    std::string error;
    bool ownScreen = false;  // the terminal's alternate screen, gone when the program ends
    if (chooseDisplay(request) == DisplayKind::kWindow) {
      // A window asked for is the only answer; one that auto chose gives
      // way to the terminal when it cannot be opened, or when the window's
      // package is not installed.
      // The window is called what the program calls itself, not by its file name.
      const OwnProgram* own = findOwnProgram(name);
      backend = openWindowModule(settings, own ? own->title : name, &error);
      if (!backend && windowAsked(request)) throw FatalError(error);
    }
    if (!backend) {
      auto terminal = std::make_unique<TerminalBackend>(options);
      if (!terminal->open(&error)) throw FatalError(error);
      ownScreen = terminal->ownScreen();
      backend = std::move(terminal);
    }
    Machine machine(*backend, clock);
    // Ctrl+C and the signals still end it meanwhile.
    while (backend->tooSmall(machine)) machine.waitEvent(-1);
    makeSettingsFiles(settings);
    std::unique_ptr<Dos> dos = makeDos(settings);
    if (!settings.stateDir.empty()) {
      mkdir(settings.stateDir.c_str(), 0700);
      clock.attachOffsetFile(settings.stateDir + "/dos-clock");
    }
    machine.dos = dos.get();
    machine.longNames = settings.get("screen", "long names") != "off";
    // Run in the PC screen of one of ours, this program starts on what that
    // screen shows, as a DOS program starts on the video memory it finds.
    if (handed) adoptHandover(machine, *handed);
    // Whatever ends the body, its last screen is kept for the main screen.
    const FrameEncoder colours(options.truecolor, options.noColor);
    struct KeepScreen {
      Machine& m;
      std::string& out;
      const FrameEncoder* colours;
      bool keep;
      // Inside another program's PC screen, and on a terminal without an
      // alternate screen, the drawing itself stays there (written again it
      // would stand twice); a window's screen goes with the window.
      ~KeepScreen() {
        if (keep) out = lastScreenText(m.screen, colours);
      }
    } keep{machine, leftOnScreen, ::isatty(STDOUT_FILENO) ? &colours : nullptr, ownScreen};
    try {
      body(tail);
    } catch (const ProgramExit& e) {
      status = e.code;
    }
    machine.present();
    // The terminal is given back when `backend` goes out of scope, before
    // an error report below is printed.
  } catch (const FatalError& e) {
    report = std::string(name) + ": " + reportText(e.what()) + "\n";
    status = 1;
  } catch (const std::exception& e) {
    report = std::string(name) + ": internal error: " + reportText(e.what()) + "\n";
    status = 1;
  }
  std::fputs(leftOnScreen.c_str(), stdout);
  std::fflush(stdout);
  std::fputs(report.c_str(), stderr);
  return status;
}

namespace {

// The backend of a program without a screen: nothing to show, no input.
class NoScreen : public Backend {
 public:
  void present(Machine&) override {}
  void pump(Machine&) override {}
  bool wait(Machine&, int64_t, int) override { throw FatalError("No terminal to read from"); }
};

}  // namespace

int runWithoutScreen(const char* name, const std::function<void()>& body) {
  try {
    Settings settings = loadSettings();
    std::unique_ptr<Dos> dos = makeDos(settings);
    SystemClock clock;
    if (!settings.stateDir.empty()) clock.attachOffsetFile(settings.stateDir + "/dos-clock");
    NoScreen screen;
    Machine machine(screen, clock);
    machine.dos = dos.get();
    machine.longNames = settings.get("screen", "long names") != "off";
    body();
    return 0;
  } catch (const ProgramExit& e) {
    return e.code;
  } catch (const FatalError& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", name, e.what());
  }
  return 1;
}

}  // namespace crv
