#include "commands/fileops/filecmds.h"
#include "commands/fileops/filecopy.h"
#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/picked.h"
#include "kit/wipe.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "util/util5.h"

namespace crv {

// Rename File(s): a new name for each tagged file, taken in the file's own
// directory. An empty answer gives up the names still to come; the files
// renamed before it keep their new names.
void RENAME() {
  pickFiles();
  clearWorkArea();

  for (size_t i = 1; i < PICKNAMES.size() && !PICKNAMES[i].empty(); ++i) {
    const std::string& name = PICKNAMES[i];
    clearWorkArea();
    dialogBox(5, 10, 9, 71);
    PRINTAT(6, 12, kDlgFg, kDlgBg, "Current file name: " + name);
    const std::string prompt = "New file name: ";
    PRINTAT(7, 12, kDlgFg, kDlgBg, prompt);
    std::string answer = askLine(7, 12 + static_cast<int>(prompt.size()));
    if (answer.empty()) refuse(5, 9, 10, 71, "A new name must be entered.");

    const std::string dir = pickedDir();
    int code = 0;
    // Only the file that was tagged is renamed.
    if (stillPicked(i, pickedPath(dir, name)))
      FILERENAME(pickedPath(dir, name), pickedPath(dir, answer), code);
    else
      code = doserr::kFileNotFound;

    clearWorkArea();
    dialogBox(3, 10, 7, 70);
    PRINTAT(4, 12, kDlgFg, kDlgBg, "Renaming " + upperText(name) + " to " + upperText(answer));
    fileOutcome(code == 0, code == 0 ? upperText(answer) + " successfully renamed."
                                     : upperText(name) + " not successfully renamed.");
  }
  endFiles();
}

}  // namespace crv
