// MORE: its input (standard input, or a file named) one screen at a time,
// with "-- More --" and a key between screens.
#include <sys/ioctl.h>
#include <unistd.h>

#include "doscmd/commands.h"

namespace crv::doscmd {

namespace {

// The screen's rows and columns: the terminal's size, or the PC's 80 x 25.
void screenSize(int& rows, int& cols) {
  rows = 25;
  cols = 80;
  winsize ws{};
  for (int fd : {STDOUT_FILENO, STDERR_FILENO})
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 1 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
      return;
    }
}

}  // namespace

int MORE(Env& env, const Args& args) {
  if (std::string bad = args.unknownSwitch(""); !bad.empty()) {
    env.out.line("Invalid switch - " + bad);
    return 1;
  }
  std::string data;
  if (!readInput(env, args, data)) return 1;
  int rows = 25, cols = 80;
  screenSize(rows, cols);
  int used = 0;
  for (const std::string& raw : textLines(data)) {
    std::string line;
    for (char c : raw) {
      if (c == '\t') do
          line += ' ';
        while (line.size() % 8 != 0);
      else
        line += c;
    }
    // A line longer than the screen is wide takes more than one row.
    int need = line.empty() ? 1 : static_cast<int>((line.size() + cols - 1) / cols);
    if (used + need > rows - 1) {
      env.out.write("-- More --");
      env.out.flush();
      if (readKey() < 0) {
        env.out.line();
        return 0;
      }
      env.out.line();
      used = 0;
    }
    env.out.line(line);
    used += need;
  }
  return 0;
}

}  // namespace crv::doscmd
