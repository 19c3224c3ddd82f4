#include "kit/menurun.h"

#include "platform/pc/machine.h"
#include "platform/prompt/command.h"

namespace crv {

int runFromMenu(const std::string& line) {
  const int status = runCommand(line);
  if (status == 0) return status;
  Console& console = pc().console;
  if (console.col() != 1) console.newline();
  console.print("Press any key to return to Corvelle");
  console.showCursor(true);
  // Keys typed ahead into the program were not typed to this question.
  pc().keyboard.flush();
  pc().waitKey();
  return status;
}

}  // namespace crv
