/*
 * Two commands that end in a directory or program picked from a list. DIRTREE reads the
 * subdirectories of the current drive's root and makes the tagged one current, while RUNDIR lets
 * the shared selector do the listing and then builds RunFile from FILESPEC and PICKNAMES.
 */
#include "commands/browse/dirtree.h"

#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/listing.h"
#include "kit/mouse.h"
#include "kit/restart.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "util/drives.h"
#include "util/filelist.h"
#include "util/readdir.h"
#include "util/util5.h"

namespace crv {

std::string RunFile;

void DIRTREE() {
  Console& con = pc().console;
  DirTable table = makeDirTable(64);
  MOUSEOFF();
  con.color(kDlgFg, kDlgBg);

  // From here on the root is current, also when nothing gets tagged.
  std::string drive;
  CURDRIVE(drive);
  int ok = 0;
  DIRCHANGE(drive + "\\", ok);
  clearWorkArea();

  FILESPEC = drive + "\\*.*";
  int count = 0;
  READDIR(FILESPEC, table, "D", count);
  if (count == 0) {
    clearWorkArea();
    DRAWBOX(4, 20, 6, 61, 2, kDlgFg, kDlgBg, "");
    say("There are no subdirectories.", 5);
    pauseFor(2);
    clearWorkArea();
    // The restart skips the end of this routine, so the pointer has to be shown again first.
    MOUSEON();
    RESTART();
  }

  WIPE(2, 8, 0, 81, kDlgBg);
  con.color(kDlgFg, kDlgBg);
  if (count == 1) {
    con.locate(7, 3);
    con.printNumber(count);
    con.print("subdirectory");
  } else {
    // The total goes below the list: 5 entries put it on row 11, and 17 or more on row 23.
    con.locate(std::min(count + 6, 23), 2);
    con.printNumber(count);
    con.print("subdirectories");
  }

  int selected = 0;
  std::string tags = "Y";
  FILELIST(4, 2, kDlgFg, kDlgFg, kDlgBg, 2, 0, 19, table, selected, tags);
  size_t first = tags.find('1');
  // A '1' at position 2 of tags stands for table entry 3. Only the first one counts.
  if (first != std::string::npos)
    DIRCHANGE(drive + "\\" + unpadded(table[first + 1][kDirName]), ok);

  con.color(kDlgFg, kDlgBg);
  clearWorkArea();
  MOUSEON();
}

void RUNDIR() {
  runSelector({"(example: C:\\TEMP)", false, false, 23, 20, true});
  // The last tagged name after the listed directory; entry 0 is empty, so
  // with nothing tagged the directory alone remains.
  size_t n = 0;
  while (n + 1 < PICKNAMES.size() && !PICKNAMES[n + 1].empty()) ++n;
  // "C:\UTIL\*.*" is cut to "C:\UTIL\"; without any separator, npos + 1 wraps to 0 and the
  // directory part is empty.
  RunFile = FILESPEC.substr(0, FILESPEC.find_last_of("\\/") + 1) + PICKNAMES[n];
}

}  // namespace crv
