#include "platform/exec.h"

#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine.h"

extern char** environ;

namespace crv {

int replaceImage(const std::string& hostFile, const std::vector<std::string>& args,
                 const std::string& hostDir) {
  // argv points into these copies, so they must not be resized once it is built.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  pc().backend.suspend();
  // What this run blocked or opened is no business of the next program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Marked rather than closed, so the descriptors still work here if the load fails.
  syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  if (!hostDir.empty() && ::chdir(hostDir.c_str()) != 0) {
    // The directory has gone: the program starts wherever this one was.
  }
  ::execve(hostFile.c_str(), argv.data(), environ);
  // Saved first, since resume may overwrite errno.
  int err = errno;
  pc().backend.resume(pc());
  return err;
}

}  // namespace crv
