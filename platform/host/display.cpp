/*
 * Settles where the PC screen is drawn. displayRequest collects the facts from the environment and
 * the attached terminal into one DisplayRequest; chooseDisplay and windowAsked then work from that
 * record alone, without looking at the process again.
 */
#include "platform/host/display.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/dos/unique_fd.h"
#include "platform/host/terminal.h"

namespace crv {

DisplayKind chooseDisplay(const DisplayRequest& r) {
  if (r.onPcScreen) return DisplayKind::kTerminal;
  if (r.windowOption) return DisplayKind::kWindow;
  // A non-empty environment value hides the setting even when it names no display: "auto" over a
  // setting of "window" goes on to the session test below.
  const std::string& asked = !r.environment.empty() ? r.environment : r.setting;
  if (asked == "window") return DisplayKind::kWindow;
  if (asked == "terminal") return DisplayKind::kTerminal;
  // auto, unset, or a value no one knows
  return r.graphicalSession && !r.terminalAttached ? DisplayKind::kWindow : DisplayKind::kTerminal;
}

bool windowAsked(const DisplayRequest& r) {
  if (r.onPcScreen) return false;
  const std::string& asked = !r.environment.empty() ? r.environment : r.setting;
  return r.windowOption || asked == "window";
}

DisplayRequest displayRequest(bool windowOption, const std::string& setting) {
  // A variable that is set but empty counts as unset.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  DisplayRequest r;
  r.windowOption = windowOption;
  r.setting = setting;
  const char* env = std::getenv("CORVELLE_DISPLAY");
  r.environment = env ? env : "";
  r.graphicalSession = set("DISPLAY") || set("WAYLAND_DISPLAY");
  // As the terminal backend finds its terminal.
  const bool tty = UniqueFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)).get() >= 0;
  r.terminalAttached = tty || (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO));
  r.onPcScreen = onPcScreen();
  return r;
}

bool takeWindowOption(int& argc, char** argv) {
  bool found = false;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) {
      found = true;
      continue;
    }
    // Compacts argv in place; out never passes i, so no unread argument is overwritten. "prog
    // --window a" becomes "prog a" with argc 2.
    argv[out++] = argv[i];
  }
  if (found) {
    argc = out;
    argv[argc] = nullptr;
  }
  return found;
}

}  // namespace crv
