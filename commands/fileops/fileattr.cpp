#include "commands/fileops/fileattr.h"

#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/picked.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "util/readdir.h"

namespace crv {

namespace {
constexpr size_t kMostNames = 255;  // the selector's table holds no more
}  // namespace

void FILEATTR() {
  pickFiles();
  clearWorkArea();

  const std::string dir = pickedDir();
  for (size_t i = 1; i <= kMostNames && !PICKNAMES[i].empty(); ++i) {
    const std::string& name = PICKNAMES[i];
    std::string file = pickedPath(dir, name);
    clearWorkArea();
    dialogBox(4, 5, 16, 75);

    std::string attrs;
    int ok = 0;
    GETATTR(file, attrs, ok);
    ok = ok && stillPicked(i, file);
    if (!ok) refuse(4, 16, 5, 75, "The file could not be found.", 10);

    say(upperText(name) + " has the following attribute(s):", 5);
    say(attrs, 6);
    say("Attributes: (R)ead only, (H)idden", 8);
    say("(S)ystem, and (A)rchive", 9);
    say("What attributes do you wish to set?", 11);
    std::string wanted = askLine(12, 20);

    // Only the file that was tagged gets them.
    ok = 0;
    if (stillPicked(i, file)) SETATTR(file, upperText(wanted), ok);
    if (!ok) refuse(4, 16, 5, 75, "There was an error in setting the attribute(s).", 10);

    GETATTR(file, attrs, ok);
    // The message names the file with its padding, as the list holds it.
    const std::string shown = file + std::string(name.size() - unpadded(name).size(), ' ');
    say(upperText(shown) + " now has the following attribute(s):", 14);
    say(attrs, 15);
    pauseFor(3);
    // A key that cuts the pause short only ends the message; left queued it
    // would become the next file's answer, and an Enter there clears all of
    // that file's attributes before its question could be read.
    pc().keyboard.flush();
  }

  endFiles();
}

}  // namespace crv
