// Where a program shows the PC screen: the user's terminal or a window of
// its own. Asked for by the --window option, the settings file's
//   [screen]
//   display = auto       ; window, terminal or auto
// and CORVELLE_DISPLAY in the environment (which wins over the file). Auto,
// the default, opens a window when a graphical session is there and no
// terminal is attached, the terminal otherwise. A program run inside another
// program's PC screen draws there, whatever is asked.
#pragma once

#include <string>

namespace crv {

enum class DisplayKind { kTerminal, kWindow };

struct DisplayRequest {
  bool windowOption = false;  // --window on the command line
  std::string setting;        // the settings file's display value
  std::string environment;    // CORVELLE_DISPLAY
  bool graphicalSession = false;
  bool terminalAttached = false;
  bool onPcScreen = false;
};

DisplayKind chooseDisplay(const DisplayRequest& r);

// The window was asked for by name (the option, the setting or the
// environment), not chosen by auto: when it cannot be opened, the program
// ends instead of falling back to the terminal.
bool windowAsked(const DisplayRequest& r);

// The request of this process: the environment and what is attached.
DisplayRequest displayRequest(bool windowOption, const std::string& setting);

// Take the --window option out of the command line (it is no part of the
// command tail). True when it was there.
bool takeWindowOption(int& argc, char** argv);

}  // namespace crv
