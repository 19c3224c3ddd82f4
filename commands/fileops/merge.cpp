#include <string_view>
#include <vector>

#include "commands/fileops/crittrap.h"
#include "commands/fileops/filecmds.h"
#include "commands/fileops/filecopy.h"
#include "kit/dialog.h"
#include "kit/mouse.h"
#include "kit/picked.h"
#include "kit/wipe.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/machine.h"

namespace crv {
namespace {

// An answer is one name. A character DOS reads as more than part of a name
// (a blank or delimiter ending it, "+" joining a further file, a switch, a
// redirection, a pipe) would make it name something other than one file,
// so such an answer is refused like an empty one.
bool plainName(std::string_view name) {
  return !name.empty() && name.find_first_of(" \t+/<>|;=") == std::string_view::npos;
}

// The merge itself: the first file whole, but for a DOS end-of-file mark
// (0x1A) that ends it, then the second whole, byte for byte, into a file
// written beside the destination and put in its place in one rename. The
// destination may be the first file (the second is appended to it); one
// that is the second file would lose it and is refused. False when any
// step failed; the destination is then as it was.
bool joinFiles(Dos& dos, const std::string& first, const std::string& second,
               const std::string& dest) {
  Resolved a, b;
  Pin target;
  if (dos.resolve(first, a) || dos.resolve(second, b) || dos.pin(dest, target)) return false;
  if (!a.exists || !b.exists || a.isDir || b.isDir || !a.device.empty() || !b.device.empty())
    return false;
  if (target.host == b.host && b.host != a.host) return false;
  const uint8_t mode = openmode::kRead | openmode::kDenyWrite;
  // Closed, and the unfinished output discarded, on every way out.
  DosFile in1(dos), in2(dos), out(dos);
  if (in1.open(first, mode) || in2.open(second, openmode::kRead | openmode::kDenyNone))
    return false;
  int64_t size = 0, pos = 0;
  unsigned char last = 0;
  size_t got = 0;
  bool ok = dos.seek(in1.handle(), 0, Seek::End, size) == doserr::kOk;
  if (ok && size > 0)
    ok = dos.seek(in1.handle(), size - 1, Seek::Set, pos) == doserr::kOk &&
         dos.read(in1.handle(), &last, 1, got) == doserr::kOk && got == 1 &&
         dos.seek(in1.handle(), 0, Seek::Set, pos) == doserr::kOk;
  if (!ok || out.createTemp(dest)) return false;
  std::vector<char> block(64 * 1024);
  uint64_t keep = static_cast<uint64_t>(size) - (size > 0 && last == 0x1A ? 1 : 0);
  if (!copyBlocks(dos, in1.handle(), out.handle(), block.data(), block.size(), keep) ||
      !copyBlocks(dos, in2.handle(), out.handle(), block.data(), block.size()))
    return false;
  // The inputs are closed first: the destination may be the first of them.
  in1.close();
  in2.close();
  return out.finishTemp(dest, {}, &target) == doserr::kOk;
}

}  // namespace

// Merge Files: the two files joined into the third. The outcome is told as
// it is: the merged message, or in the failure colour that the files could
// not be merged (an input missing, the destination the second input, a
// full or write-protected disk), with the destination left as it was.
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

  bool ok = false;
  {
    TrapScope trap;
    ok = joinFiles(drives(), first, second, dest);
  }

  clearWorkArea();
  dialogBox(3, 10, 5, 70);
  if (ok)
    say("The files have been merged into " + upperText(dest) + ".", 4);
  else
    say("The files could not be merged into " + upperText(dest) + ".", 4, kBadFg);
  pc().console.color(kDlgFg, kDlgBg);
  pauseFor(2);
  clearWorkArea();
  MOUSEON();
}

}  // namespace crv
