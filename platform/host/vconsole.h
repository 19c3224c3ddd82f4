// A host program shown in the PC screen. The program runs in a pseudo-terminal
// of the screen's size; a terminal emulator turns what it writes into cells of
// pc().screen (Unicode back to code page 437, colours to the nearest PC colour),
// starting from what the screen shows and at the console's cursor, as a DOS
// program writes into video memory. Keys of pc().keyboard are forwarded as the
// bytes a terminal sends. When the program ends its output stays on the
// screen and the console's cursor is where the program left it.
#pragma once

#include <string>
#include <vector>

namespace crv {

struct ProgramRun {
  std::string hostPath;           // the executable file
  std::vector<std::string> argv;  // argv[0] included
  std::string hostCwd;            // working directory ("" = unchanged)
  int stdinFd = -1;               // redirected input, -1 = the terminal
  int stdoutFd = -1;              // redirected output, -1 = the terminal
  int stderrFd = -1;              // redirected error output, -1 = the terminal
  // Variables of the program's environment ("NAME=value") set over this
  // process's own.
  std::vector<std::string> setEnv = {};
  // The program ends (SIGTERM) when this process does, however that comes:
  // for one that lives in a window of its own and would outlive a prompt
  // that is gone.
  bool endWithParent = false;
  // One of our programs that draws the PC screen: it is handed the screen as
  // it is now (platform/host/handover.h) and starts from it. Never for a host
  // program, which must not see the hand-over at all.
  bool handScreen = false;
};

// Start the program and wait for it, forwarding keys and drawing its output.
// Returns its exit status (128 + signal when a signal ended it), or -1 with
// errnoOut set when it could not be started at all.
int runInPcScreen(const ProgramRun& run, int* errnoOut = nullptr);

// The bytes a terminal sends for a PC key (arrows as "\x1b[A", Enter "\r",
// F1 "\x1bOP" ...), with the shift keys held (shiftBits as the BIOS shift
// byte's 02h/01h Shift and 04h Ctrl; the Ctrl and Alt forms of a key are
// scan codes of their own) in xterm's modifier form ("\x1b[1;5F" Ctrl+End,
// "\x1b[1;2C" Shift+Right); empty for keys a terminal has no form for.
std::string keyToTerminalBytes(const std::string& key, int shiftBits = 0);

// The PC colour (0-15) nearest to an RGB colour.
int nearestPcColor(int r, int g, int b);

}  // namespace crv
