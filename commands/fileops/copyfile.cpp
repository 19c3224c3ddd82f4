#include "commands/fileops/filecmds.h"
#include "commands/fileops/filecopy.h"
#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/picked.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "util/drives.h"
#include "util/util5.h"

namespace crv {
namespace {

// The words that tell a copy from a move.
struct Verb {
  const char* willBe;  // " will be copied to:  "
  const char* done;    // " was successfully copied."
  const char* notDone;
  bool deleteSource;
};

// Copy File(s) and Move File(s): one dialogue, the move deleting each
// source whose copy succeeded. A copy that failed (the source copied onto
// itself among them) keeps its source. A name that has come to mean
// another file since it was tagged is not acted on; a move deletes its
// source only once the copy is on disk, and one whose source could not be
// deleted (a read-only drive or file) is reported as not done: the copy
// and the source are both there.
void copyTagged(const Verb& verb) {
  pickFiles();
  clearWorkArea();
  dialogBox(5, 10, 9, 70);
  say("What is the path of the destination file?", 6);
  say("(example:  C:\\TEMP)", 7);
  std::string dest = askLine(8, 12);
  FLOPPYCHK();
  if (dest.empty()) refuse(5, 8, 10, 70, "A destination path must be entered.");
  dest = upperText(dest);
  if (dest.back() != '\\') dest += '\\';

  const std::string dir = pickedDir();
  for (size_t i = 1; i < PICKNAMES.size() && !PICKNAMES[i].empty(); ++i) {
    const std::string& name = PICKNAMES[i];
    std::string source = pickedPath(dir, name);
    std::string target = dest + unpadded(name);
    clearWorkArea();
    dialogBox(3, 10, 7, 70);
    PRINTAT(4, 12, kDlgFg, kDlgBg, upperText(name) + verb.willBe + dest);
    pc().present();  // shown while a large file is being copied, not after
    int code = 0;
    copyPinned(source, target, pickedPins[i], verb.deleteSource, code);
    bool ok = code == 0;
    if (ok && verb.deleteSource) {
      int deleted = 0;
      if (stillPicked(i, source)) FILEDELETE(source, deleted);
      ok = deleted != 0;
    }
    fileOutcome(ok, upperText(name) + (ok ? verb.done : verb.notDone));
    clearWorkArea();
  }
  endFiles();
}

}  // namespace

void COPYFILE() {
  copyTagged({" will be copied to:  ", " was successfully copied.", " was not successfully copied.",
              false});
}

void MOVEFILE() {
  copyTagged(
      {" will be moved to:  ", " was successfully moved.", " was not successfully moved.", true});
}

}  // namespace crv
