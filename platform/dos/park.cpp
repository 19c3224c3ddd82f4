/*
 * Opens the drive's root directory only to get a descriptor for syncfs, which flushes the whole
 * file system that descriptor lies on.
 */
#include "platform/dos/park.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/unique_fd.h"

namespace crv {

bool parkDrive(const Drive& drive, std::string& error) {
  const UniqueFd root(::open(drive.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root || ::syncfs(root.get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace crv
