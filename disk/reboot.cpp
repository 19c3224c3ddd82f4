#include "disk/reboot.h"

#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/errors.h"
#include "platform/machine.h"

extern char** environ;

namespace crv {

namespace {

// Noted before main runs, while the working directory is still the one the
// user started the desktop in; commands may change it later.
std::string startDirectory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}
const std::string g_startDir = startDirectory();

}  // namespace

const std::string& rebootDirectory() {
  return g_startDir;
}

std::vector<std::string> rebootCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

void REBOOT() {
  std::vector<std::string> args = rebootCommandLine();
  if (args.empty()) throw FatalError("System Reboot failed: command line unreadable");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The new image starts as from power-on: terminal given back, no signal
  // blocked, no descriptor of this run left open (only 0, 1 and 2 survive).
  pc().backend.suspend();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  if (!g_startDir.empty() && chdir(g_startDir.c_str()) != 0) {
    // Started from a directory that has gone: the settings decide alone.
  }
  execve("/proc/self/exe", argv.data(), environ);
  int err = errno;
  pc().backend.resume(pc());
  throw FatalError(std::string("System Reboot failed: ") + std::strerror(err));
}

}  // namespace crv
