// MEM: the memory of the machine in DOS's table. Programs here are not held
// to 640K, so conventional memory shows as free and extended memory is the
// host's (MemTotal and MemAvailable of /proc/meminfo).
#include <cstdio>

#include "dosprogs/commands/commands.h"
#include "platform/host/hostinfo.h"

namespace crv::doscmd {

int MEM(Env& env, const Args& args) {
  if (std::string bad = args.unknownSwitch(""); !bad.empty()) {
    env.out.line("Invalid switch - " + bad);
    return 1;
  }
  const HostInfo host = readHostMemory();
  const uint64_t total = host.memTotal / 1024, avail = host.memAvailable / 1024;
  uint64_t extTotal = total > 1024 ? total - 1024 : 0;
  uint64_t extFree = std::min(avail, extTotal);
  auto row = [&](const char* name, uint64_t t, uint64_t used, uint64_t free) {
    char b[96];
    std::snprintf(b, sizeof b, "%-16s %9sK %9sK %9sK", name, groupedNumber(t).c_str(),
                  groupedNumber(used).c_str(), groupedNumber(free).c_str());
    env.out.line(b);
  };
  env.out.line();
  env.out.line("Memory Type          Total  =    Used  +    Free");
  env.out.line("----------------  ---------  ---------  ---------");
  row("Conventional", 640, 0, 640);
  row("Upper", 0, 0, 0);
  row("Reserved", 384, 384, 0);
  row("Extended (XMS)", extTotal, extTotal - extFree, extFree);
  env.out.line("----------------  ---------  ---------  ---------");
  row("Total memory", 1024 + extTotal, 384 + extTotal - extFree, 640 + extFree);
  env.out.line();
  row("Total under 1 MB", 640, 0, 640);
  env.out.line();
  env.out.line("Largest executable program size       640K (655,360 bytes)");
  env.out.line("Largest free upper memory block         0K       (0 bytes)");
  return 0;
}

}  // namespace crv::doscmd
