// What the machine under the PC is: processor, memory, uptime and load, as
// System Information shows them. The readers take the text of the kernel's
// files so that they are tested with fixed samples; `readHostInfo` reads the
// live ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crv {

struct HostInfo {
  std::string cpuModel;                     // "AMD EPYC", "" when the kernel does not say
  int cpus = 0;                             // logical processors
  double cpuMHz = 0;                        // the first processor's current clock, 0 when unknown
  uint64_t memTotal = 0, memAvailable = 0;  // bytes
  double uptime = 0;                        // seconds since the host started
  double load[3] = {0, 0, 0};               // run-queue averages over 1, 5, 15 minutes
};

void parseCpuInfo(std::string_view text, HostInfo& out);
void parseMemInfo(std::string_view text, HostInfo& out);
void parseUptime(std::string_view text, HostInfo& out);
void parseLoadAvg(std::string_view text, HostInfo& out);
HostInfo readHostInfo();
// The memory figures alone (memTotal, memAvailable), from the live meminfo.
HostInfo readHostMemory();

// "3 days, 4:05" / "4:05" (hours and minutes).
std::string uptimeText(double seconds);

}  // namespace crv
