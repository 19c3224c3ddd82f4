/*
 * Replaces the running process by another image, or by a fresh copy of itself. restartProgram
 * feeds the recorded command line and start directory to replaceImage; since a successful execve
 * does not return, whatever follows it there is the failure path.
 */
#include "platform/host/exec.h"

#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/pc/machine.h"

extern char** environ;

namespace crv {

namespace {

std::string workingDirectory() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}
// Empty when getcwd fails; replaceImage then skips the chdir.
const std::string g_startDir = workingDirectory();

}  // namespace

const std::string& startDirectory() {
  return g_startDir;
}

int processId() {
  return static_cast<int>(::getpid());
}

std::vector<std::string> startCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    // Stepping over just one NUL keeps empty arguments: "a", NUL, NUL, "b", NUL gives "a", "" and
    // "b".
    start = end + 1;
  }
  return args;
}

int restartProgram() {
  std::vector<std::string> args = startCommandLine();
  if (args.empty()) return 0;
  return replaceImage("/proc/self/exe", args, g_startDir);
}

int replaceImage(const std::string& hostFile, const std::vector<std::string>& args,
                 const std::string& hostDir) {
  // argv points into these strings, so they must stay alive and unchanged until execve.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  pc().backend.suspend();
  // What this run blocked or opened is no business of the next program.
  sigset_t none;
  sigemptyset(&none);
  // The signal mask survives execve, so it has to be cleared here.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Marked rather than closed, so the descriptors still work if the load fails.
  syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  if (!hostDir.empty() && ::chdir(hostDir.c_str()) != 0) {
    // The directory has gone: the program starts wherever this one was.
  }
  ::execve(hostFile.c_str(), argv.data(), environ);
  // Saved first, as resume() may overwrite errno.
  int err = errno;
  pc().backend.resume(pc());
  return err;
}

}  // namespace crv
