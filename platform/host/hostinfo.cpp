/*
 * Gathers processor, memory, uptime and load figures from Linux's /proc. Each parser works on text
 * already read and fills only its own fields of a HostInfo, so readHostInfo can run them one after
 * another on the same record, and readHostMemory can refresh the memory figures alone.
 */
#include "platform/host/hostinfo.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace crv {

namespace {

// The result is a view into the caller's text and lives no longer than that text; a blank string
// gives an empty view.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Each "key : value" line of a kernel file, in order.
template <typename F>
void eachField(std::string_view text, F&& f) {
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find('\n', b);
    // A last line without a newline still counts.
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = text.substr(b, e - b);
    // Split at the first colon, so a value may contain more of them; lines without one are
    // skipped.
    if (size_t colon = line.find(':'); colon != std::string_view::npos)
      f(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    b = e + 1;
  }
}

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const char* path) {
  std::ifstream f(path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

// The kernel repeats a block for each logical processor: the blocks are counted, while the model
// and speed come from the first line that gives them.
void parseCpuInfo(std::string_view text, HostInfo& out) {
  int processors = 0;
  eachField(text, [&](std::string_view key, std::string_view value) {
    if (key == "processor") ++processors;
    // x86 says "model name"; ARM and others say "Model" or "Hardware".
    else if ((key == "model name" || key == "Model" || key == "Hardware") && out.cpuModel.empty())
      out.cpuModel = value;
    else if (key == "cpu MHz" && out.cpuMHz == 0)
      out.cpuMHz = std::strtod(std::string(value).c_str(), nullptr);
  });
  // Left alone when no processor line was found, so that readHostInfo sees 0 and asks sysconf.
  if (processors) out.cpus = processors;
}

void parseMemInfo(std::string_view text, HostInfo& out) {
  eachField(text, [&](std::string_view key, std::string_view value) {
    // Parsing stops at the unit: "16384 kB" gives 16384, stored as 16777216 bytes.
    uint64_t kib = std::strtoull(std::string(value).c_str(), nullptr, 10);
    if (key == "MemTotal")
      out.memTotal = kib * 1024;
    else if (key == "MemAvailable")
      out.memAvailable = kib * 1024;
  });
}

void parseUptime(std::string_view text, HostInfo& out) {
  // The kernel's line holds two numbers; strtod stops after the first, the time since boot.
  out.uptime = std::strtod(std::string(text).c_str(), nullptr);
}

void parseLoadAvg(std::string_view text, HostInfo& out) {
  // Numbers missing from the text leave their load entries as they were.
  std::sscanf(std::string(text).c_str(), "%lf %lf %lf", &out.load[0], &out.load[1], &out.load[2]);
}

HostInfo readHostInfo() {
  HostInfo info;
  parseCpuInfo(slurp("/proc/cpuinfo"), info);
  if (info.cpus == 0) info.cpus = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
  parseMemInfo(slurp("/proc/meminfo"), info);
  parseUptime(slurp("/proc/uptime"), info);
  parseLoadAvg(slurp("/proc/loadavg"), info);
  return info;
}

HostInfo readHostMemory() {
  HostInfo info;
  parseMemInfo(slurp("/proc/meminfo"), info);
  return info;
}

std::string uptimeText(double seconds) {
  // Leftover seconds are dropped, not rounded: 93784 seconds are 1563 minutes, shown as "1 day,
  // 2:03".
  long minutes = static_cast<long>(seconds) / 60;
  long days = minutes / (24 * 60);
  long h = minutes / 60 % 24, m = minutes % 60;
  char buf[48];
  if (days)
    std::snprintf(buf, sizeof buf, "%ld day%s, %ld:%02ld", days, days == 1 ? "" : "s", h, m);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", h, m);
  return buf;
}

}  // namespace crv
