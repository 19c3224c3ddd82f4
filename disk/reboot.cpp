#include "disk/reboot.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/errors.h"
#include "platform/exec.h"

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
  // The new image starts as from power-on, in the directory the desktop was
  // first started in.
  int err = replaceImage("/proc/self/exe", args, g_startDir);
  throw FatalError(std::string("System Reboot failed: ") + std::strerror(err));
}

}  // namespace crv
