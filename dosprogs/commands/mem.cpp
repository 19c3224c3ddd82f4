// MEM: the memory of the machine in DOS's table. Programs here are not held
// to 640K, so conventional memory shows as free and extended memory is the
// host's (MemTotal and MemAvailable of /proc/meminfo).
#include <algorithm>
#include <cstdio>

#include "dosprogs/commands/commands.h"
#include "platform/host/hostinfo.h"

namespace crv::doscmd {

std::vector<std::string> memTable(uint64_t totalK, uint64_t availK) {
  const uint64_t extTotal = totalK > 1024 ? totalK - 1024 : 0;
  const uint64_t extFree = std::min(availK, extTotal);
  // DOS's columns hold nine characters (9,999,999K); a host with more needs
  // wider ones, and every column widens alike so that the table stays one.
  const int w = std::max<int>(9, static_cast<int>(groupedNumber(1024 + extTotal).size()));
  auto pad = [](const std::string& s, int width) {
    return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(s.size()))), ' ') +
           s;
  };
  std::vector<std::string> out;
  auto row = [&](const char* name, uint64_t t, uint64_t used, uint64_t free) {
    char b[32];
    std::snprintf(b, sizeof b, "%-16s", name);
    out.push_back(std::string(b) + " " + pad(groupedNumber(t), w) + "K " +
                  pad(groupedNumber(used), w) + "K " + pad(groupedNumber(free), w) + "K");
  };
  const std::string dashes(static_cast<size_t>(w), '-');
  const std::string divider = std::string(16, '-') + "  " + dashes + "  " + dashes + "  " + dashes;
  out.push_back("");
  out.push_back("Memory Type     " + pad("Total", w + 1) + "  =" + pad("Used", w - 1) + "  +" +
                pad("Free", w - 1));
  out.push_back(divider);
  row("Conventional", 640, 0, 640);
  row("Upper", 0, 0, 0);
  row("Reserved", 384, 384, 0);
  row("Extended (XMS)", extTotal, extTotal - extFree, extFree);
  out.push_back(divider);
  row("Total memory", 1024 + extTotal, 384 + extTotal - extFree, 640 + extFree);
  out.push_back("");
  row("Total under 1 MB", 640, 0, 640);
  out.push_back("");
  out.push_back("Largest executable program size       640K (655,360 bytes)");
  out.push_back("Largest free upper memory block         0K       (0 bytes)");
  return out;
}

int MEM(Env& env, const Args& args) {
  if (std::string bad = args.unknownSwitch(""); !bad.empty()) {
    env.out.line("Invalid switch - " + bad);
    return 1;
  }
  const HostInfo host = readHostMemory();
  for (const std::string& line : memTable(host.memTotal / 1024, host.memAvailable / 1024))
    env.out.line(line);
  return 0;
}

}  // namespace crv::doscmd
