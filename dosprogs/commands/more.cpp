// MORE: its input (standard input, or a file named) one screen at a time,
// with "-- More --" and a key between screens.
#include "dosprogs/commands/commands.h"
#include "platform/pc/cp437.h"

namespace crv::doscmd {

int MORE(Env& env, const Args& args) {
  if (std::string bad = args.unknownSwitch(""); !bad.empty()) {
    env.out.line("Invalid switch - " + bad);
    return 1;
  }
  std::string data;
  if (!readInput(env, args, data)) return 1;
  // On the screen a UTF-8 text shows in the code page (which the console
  // draws), as File View and TYPE show it; into a file the bytes go as
  // they are.
  if (env.out.toTerminal() && looksUtf8(data)) data = utf8ToCp437(data);
  // The screen's rows and columns: the terminal's size, or the PC's 80 x 25.
  int rows = 25, cols = 80;
  lineTerminalSize(rows, cols);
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
      env.out.print("-- More --");
      if (env.out.key() < 0) {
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
