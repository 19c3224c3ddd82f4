#include "commands/fileops/filecopy.h"

#include <algorithm>
#include <array>

#include "commands/fileops/crittrap.h"
#include "kit/picked.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/machine.h"

namespace crv {
namespace {

using namespace doserr;

// The name buffers hold 79 characters and an ending zero. A longer name, or
// one with a zero inside, would be cut to a different path; such a name is
// refused rather than acted on.
constexpr size_t kNameMax = 79;

bool nameFits(const std::string& name) {
  return !name.empty() && name.size() <= kNameMax && name.find('\0') == std::string::npos;
}

// One DOS call's outcome through the trap: 0 or its error code.
int trapped(int rc) {
  int failed = rc != kOk ? 1 : 0, result = rc;
  TRAPCHECK(failed, result);
  return failed ? (result ? result : kFileNotFound) : kOk;
}

// The last part of a DOS path.
std::string leaf(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// One file copied under the critical-error trap: the source opened (and,
// when pinned, checked to be still the file picked), its bytes into a
// temporary file beside the target, the source's date and time on it, and
// the temporary file put in the target's place. Returns the DOS code.
int copyOne(Dos& dos, const std::string& source, const std::string& target, const Pin* pinned,
            bool durable) {
  int major = 0, minor = 0;
  Dos::version(major, minor);
  uint8_t mode = major >= 3 ? (openmode::kRead | openmode::kDenyWrite) : openmode::kRead;
  // Closed, and an unfinished copy discarded, on every way out.
  DosFile in(dos), out(dos);
  if (int rc = trapped(in.open(source, mode))) return rc;
  // Opened, the name must still mean the file that was picked.
  if (pinned && !dos.pinHolds(*pinned)) return kFileNotFound;
  Resolved src;
  dos.resolve(source, src);
  // Named like the source, the copy is the source's file again: it takes
  // its host name, never what the alias might mean in the target directory.
  std::string keepName;
  if (leaf(src.dos) == leaf(upperText(target))) keepName = src.hostName();

  DosStamp stamp;
  if (trapped(dos.getFileTime(in.handle(), stamp))) return kFileNotFound;
  if (trapped(out.createTemp(target))) return kFileNotFound;
  std::array<char, 1024> block;
  if (!copyBlocks(dos, in.handle(), out.handle(), block.data(), block.size())) return kFileNotFound;

  dos.setFileTime(out.handle(), stamp);
  // The source stays open denying writes until the copy is in place, so a
  // target that is the source itself (the same directory, another
  // spelling, a link) is refused and the file is left whole.
  int rc = trapped(out.finishTemp(target, keepName, nullptr, durable));
  return rc == kSharingViolation ? kFileNotFound : rc;
}

}  // namespace

bool copyBlocks(Dos& dos, int in, int out, char* block, size_t size, uint64_t limit) {
  size_t got = 0;
  while (limit > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(size, limit));
    if (trapped(dos.read(in, block, want, got))) return false;
    if (got == 0) break;
    size_t done = 0;
    if (trapped(dos.write(out, block, got, done)) || done < got) return false;
    limit -= got;
    if (got < want) break;
  }
  return true;
}

void FILECOPY(const std::string& source, const std::string& target, int& code) {
  TrapScope trap;
  if (!nameFits(source) || !nameFits(target) || !pc().dos)
    code = kFileNotFound;
  else
    code = copyOne(drives(), source, target, nullptr, false);
}

void copyPinned(const std::string& source, const std::string& target, const Pin& pinned,
                bool durable, int& code) {
  TrapScope trap;
  if (!nameFits(source) || !nameFits(target) || !pc().dos)
    code = kFileNotFound;
  else
    code = copyOne(drives(), source, target, &pinned, durable);
}

void FILERENAME(const std::string& oldName, const std::string& newName, int& code) {
  TrapScope trap;
  if (!nameFits(oldName) || !nameFits(newName) || !pc().dos)
    code = kFileNotFound;
  else
    code = trapped(drives().rename(oldName, newName));
}

}  // namespace crv
