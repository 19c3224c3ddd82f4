#include <string_view>

#include "fileops/filecmds.h"
#include "fileops/picked.h"
#include "platform/command.h"
#include "platform/machine.h"
#include "shell/mouse.h"
#include "shell/dialog.h"
#include "shell/wipe.h"

namespace crv {
namespace {

// The answers go into a copy command line. A character the interpreter
// reads as more than part of a name (a blank or delimiter ending it, "+"
// joining a further file, a switch, a redirection, a pipe) would make the
// line do something other than join the two files into the third, so such
// an answer is refused like an empty one.
bool plainName(std::string_view name) {
  return !name.empty() && name.find_first_of(" \t+/<>|;=") == std::string_view::npos;
}

}  // namespace

// Merge Files: the copy command joins the first two files into the third.
// Its outcome is not examined; the merged message follows in every case.
void MERGE() {
  MOUSEOFF();
  pc().console.color(kDlgFg, kDlgBg);
  clearWorkArea();
  dialogBox(4, 18, 11, 62);
  say("What is the first file you want to merge?", 5);
  std::string first = askLine(6, 20);
  say("What is the second file you want to merge?", 7);
  std::string second = askLine(8, 20);
  say("What is the name of the destination file?", 9);
  std::string dest = askLine(10, 20);
  if (!plainName(first) || !plainName(second) || !plainName(dest))
    refuse(4, 11, 18, 62, "File names must be entered.");

  runCommand("copy " + first + "+" + second + " " + dest + " > nul");

  clearWorkArea();
  dialogBox(3, 10, 5, 70);
  say("The files have been merged into " + upperText(dest) + ".", 4);
  pauseFor(2);
  clearWorkArea();
  MOUSEON();
}

}  // namespace crv
