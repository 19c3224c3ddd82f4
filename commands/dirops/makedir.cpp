// Make Directory and Remove Directory: one dialogue, two texts and services.
#include "commands/dirops/dirdlg.h"
#include "commands/dirops/dirops.h"
#include "kit/dialog.h"
#include "kit/picked.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "util/drives.h"

namespace crv {

namespace {

struct DirCommand {
  const char* question;  // ends with a blank
  void (*service)(const std::string& path, int& ok);
  const char* done;
  const char* notDone;
};

constexpr DirCommand kMake = {"What directory do you wish to create? ", DIRMAKE,
                              " was successfully created.", " was not successfully created."};
constexpr DirCommand kRemove = {"What directory do you want to delete? ", DIRREMOVE,
                                " was successfully deleted.", " was not successfully deleted."};

void askAndRun(const DirCommand& c) {
  openDialogue(4, 20, 7, 60);
  say(c.question, 5);
  std::string dir = askLine(6, 22);
  if (dir.empty()) refuse(4, 7, 20, 60, "You must enter a directory.", 5);
  int ok = 0;
  c.service(dir, ok);
  // Refused or done, the line looks the same apart from its words: DOS does
  // not say why a directory could not be made or removed.
  clearWorkArea();
  dialogBox(3, 10, 5, 70);
  say(upperText(dir) + (ok ? c.done : c.notDone), 4);
  pauseFor(2);
  endDialogue();
}

}  // namespace

void MAKEDIR() {
  askAndRun(kMake);
}

void DELETDIR() {
  askAndRun(kRemove);
}

}  // namespace crv
