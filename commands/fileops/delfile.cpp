#include "commands/fileops/filecmds.h"
#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/picked.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "util/drives.h"
#include "util/util5.h"

namespace crv {

// Delete File(s): every tagged file goes, without a question; each box is
// drawn over the one before. A name that has come to mean another file
// since it was tagged is not deleted.
void DELFILE() {
  pickFiles();
  clearWorkArea();
  const std::string dir = pickedDir();
  for (size_t i = 1; i < PICKNAMES.size() && !PICKNAMES[i].empty(); ++i) {
    const std::string& name = PICKNAMES[i];
    dialogBox(3, 10, 7, 70);
    PRINTAT(4, 12, kDlgFg, kDlgBg, name + " is being deleted from " + dir);
    int ok = 0;
    std::string path = pickedPath(dir, name);
    if (stillPicked(i, path)) FILEDELETE(path, ok);
    fileOutcome(ok, upperText(name) +
                        (ok ? " was successfully deleted." : " was not successfully deleted."));
  }
  endFiles();
}

}  // namespace crv
