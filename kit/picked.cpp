/*
 * Carries a command on tagged files from the file selector to its end. pickFiles runs the
 * selector, which leaves FILESPEC and PICKNAMES; pickedDir and pickedPath turn these into full DOS
 * paths, and endFiles restores the screen. An empty string stands for failure: it passes from
 * pickedDir through pickedPath to stillPicked, which then answers false.
 */
#include "kit/picked.h"

#include <cctype>

#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/mouse.h"
#include "kit/wipe.h"
#include "platform/dos/dosnames.h"
#include "platform/pc/machine.h"
#include "util/parsefsp.h"
#include "util/showtims.h"
#include "util/util5.h"

namespace crv {

namespace {
constexpr int kPathWidth = 64;
}

std::string pickedDir() {
  std::string drive(1, ' '), path(kPathWidth, ' '), name(12, ' ');
  int hasDrive = 0, pathLen = 0, nameLen = 0;
  PARSEFSP(FILESPEC, drive, hasDrive, path, pathLen, name, nameLen);
  if (!hasDrive || pathLen <= 0 || pathLen > kPathWidth) return "";
  return dosUpper(drive + ":" + path.substr(0, static_cast<size_t>(pathLen)));
}

std::string pickedPath(const std::string& dir, std::string_view paddedName) {
  if (dir.empty()) return "";
  std::string name = unpadded(paddedName);
  return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

bool stillPicked(size_t i, const std::string& path) {
  // An entry whose pin found no file at tagging time has nothing to be compared with, so it counts
  // as changed.
  if (path.empty() || i >= pickedPins.size() || !pickedPins[i].exists) return false;
  Pin now;
  return drives().pin(path, now) == doserr::kOk && sameEntry(now, pickedPins[i]);
}

void pickFiles() {
  PICKNAMES.fill(std::string());
  MOUSEOFF();
  pc().console.color(kDlgFg, kDlgBg);
  clearWorkArea();
  DIRSCAN1();
  MOUSEOFF();
  pc().console.color(kDlgFg, kDlgBg);
}

void fileOutcome(bool ok, std::string_view text) {
  PRINTAT(6, 12, ok ? kGoodFg : kBadFg, kDlgBg, text);
  pauseFor(1);
  pc().console.color(kDlgFg, kDlgBg);
}

void endFiles() {
  clearWorkArea();
  SHOWTITLE();
  MOUSEON();
}

}  // namespace crv
