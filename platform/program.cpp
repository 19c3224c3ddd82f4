#include "platform/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "crv_version.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/handover.h"
#include "platform/machine.h"
#include "platform/products.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "platform/window.h"

namespace crv {

std::string commandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  return tail;
}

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

std::string reportText(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    char32_t u = 0;
    const bool ok = decodeUtf8(text, pos, u);
    if (ok && u >= 0x20 && u != 0x7f && !(u >= 0x80 && u < 0xa0)) {
      out.append(text.substr(start, pos - start));
      continue;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (size_t i = start; i < pos; ++i) {
      const auto b = static_cast<uint8_t>(text[i]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string versionLine(const char* name) {
  return std::string(name) + " (Corvelle " CRV_VERSION ") build " CRV_BUILD_VERSION "\n";
}

// Words of the about text wrapped to lines of at most width characters.
static std::string wrapped(const std::string& text, size_t width) {
  std::string out, line;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find(' ', b);
    if (e == std::string::npos) e = text.size();
    std::string word = text.substr(b, e - b);
    b = e + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return line.empty() ? out : out + line + "\n";
}

std::string usageText(const char* name) {
  const OwnProgram* p = findOwnProgram(name);
  std::string usage = p && *p->usage ? std::string(" ") + p->usage : std::string();
  std::string text = "Usage: " + std::string(name) + usage + "\n";
  if (p) text += wrapped(p->about, 79);
  text += "\n";
  // The DOS utilities work on standard input and output, never in a window.
  if (!p || p->kind != ProgramKind::DosUtility)
    text += "  --window   show the PC screen in a window of its own, not in the terminal\n";
  text +=
      "  --help     print this help and exit\n"
      "  --version  print the version and exit\n"
      "  --         end of options: what follows goes to the program as it is\n"
      "\n";
  const char* page = !p || p->kind == ProgramKind::Main  ? name
                     : p->kind == ProgramKind::Companion ? "corvelle-companions"
                                                         : "corvelle-dos";
  return text + "Manual page: " + page + "(1)\n";
}

// Text for standard output, with the exit status a failed write turns into:
// "crvap --help > /dev/full" must not end as if the help had been shown.
static int printed(const char* name, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write the output: %s\n", name, std::strerror(errno));
    return 1;
  }
  return 0;
}

std::optional<int> standardOptions(const char* name, int argc, char** argv, std::string* tail) {
  std::string rest;
  // Started by our command interpreter, a program is in the DOS world, where
  // every argument is the program's own: "CRVFV --READ.ME" views that file.
  bool options = !onPcScreen();
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options && arg.starts_with("--")) {
      if (arg == "--") {
        options = false;
        continue;
      }
      if (arg == "--help") return printed(name, usageText(name));
      if (arg == "--version") return printed(name, versionLine(name));
      std::fprintf(stderr, "%s: unknown option '%s'; try '%s --help'\n", name,
                   reportText(arg).c_str(), name);
      return 2;
    }
    rest += ' ';
    rest += arg;
  }
  if (tail) *tail = rest;
  return std::nullopt;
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
    Settings settings = loadSettings();
    std::unique_ptr<Dos> dos = makeDos(settings);
    SystemClock clock;
    if (!settings.stateDir.empty()) {
      mkdir(settings.stateDir.c_str(), 0700);
      clock.attachOffsetFile(settings.stateDir + "/dos-clock");
    }
    const TerminalOptions options = TerminalOptions::fromSettings(&settings);
    const bool inWindow =
        chooseDisplay(displayRequest(windowOption, settings.get("screen", "display"))) ==
        DisplayKind::kWindow;
    std::unique_ptr<Backend> backend;
    std::string error;
    bool ownScreen = false;  // the terminal's alternate screen, gone when the program ends
    if (inWindow) {
      WindowOptions windowOptions = WindowOptions::fromSettings(&settings);
      windowOptions.title = name;
      auto window = std::make_unique<WindowBackend>(windowOptions);
      if (!window->open(&error)) throw FatalError(error);
      backend = std::move(window);
    } else {
      auto terminal = std::make_unique<TerminalBackend>(options);
      if (!terminal->open(&error)) throw FatalError(error);
      ownScreen = terminal->ownScreen();
      backend = std::move(terminal);
    }
    Machine machine(*backend, clock);
    machine.dos = dos.get();
    // Run in the PC screen of one of ours, this program starts on what that
    // screen shows, as a DOS program starts on the video memory it finds.
    if (handed) adoptHandover(machine, *handed);
    // Whatever ends the body, its last screen is kept for the main screen.
    const FrameEncoder colours(options.truecolor);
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
