#include "fileops/filecopy.h"

#include <algorithm>
#include <array>

#include "fileops/crittrap.h"
#include "fileops/picked.h"
#include "platform/dos.h"
#include "platform/machine.h"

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

// Steps 4 to 8 of the copy; returns the code.
int copyOne(Dos& dos, const std::string& source, const std::string& target, const Pin* pinned,
            bool durable) {
  int major = 0, minor = 0;
  Dos::version(major, minor);
  uint8_t mode = major >= 3 ? (openmode::kRead | openmode::kDenyWrite) : openmode::kRead;
  int in = 0;
  if (int rc = trapped(dos.open(source, mode, in))) return rc;
  // Opened, the name must still mean the file that was picked.
  if (pinned && !dos.pinHolds(*pinned)) {
    dos.close(in);
    return kFileNotFound;
  }
  Resolved src;
  dos.resolve(source, src);
  // Named like the source, the copy is the source's file again: it takes
  // its host name, never what the alias might mean in the target directory.
  std::string keepName;
  if (leaf(src.dos) == leaf(upperText(target))) keepName = src.hostName();

  DosStamp stamp;
  if (trapped(dos.getFileTime(in, stamp))) {
    dos.close(in);
    return kFileNotFound;
  }
  int out = 0;
  if (trapped(dos.createTemp(target, out))) {
    dos.close(in);
    return kFileNotFound;
  }
  auto fail = [&] {
    dos.discardTemp(out);
    dos.close(in);
    return kFileNotFound;
  };
  std::array<char, 1024> block;
  if (!copyBlocks(dos, in, out, block.data(), block.size())) return fail();

  dos.setFileTime(out, stamp);
  // The source stays open denying writes until the copy is in place, so a
  // target that is the source itself (the same directory, another
  // spelling, a link) is refused and the file is left whole.
  int rc = trapped(dos.finishTemp(out, target, keepName, nullptr, durable));
  dos.close(in);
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
  TRAPON();
  if (!nameFits(source) || !nameFits(target) || !pc().dos)
    code = kFileNotFound;
  else
    code = copyOne(*pc().dos, source, target, nullptr, false);
  TRAPOFF();
}

void copyPinned(const std::string& source, const std::string& target, const Pin& pinned,
                bool durable, int& code) {
  TRAPON();
  if (!nameFits(source) || !nameFits(target) || !pc().dos)
    code = kFileNotFound;
  else
    code = copyOne(*pc().dos, source, target, &pinned, durable);
  TRAPOFF();
}

void FILERENAME(const std::string& oldName, const std::string& newName, int& code) {
  TRAPON();
  if (!nameFits(oldName) || !nameFits(newName) || !pc().dos)
    code = kFileNotFound;
  else
    code = trapped(pc().dos->rename(oldName, newName));
  TRAPOFF();
}

}  // namespace crv
