/*
 * Feeds sample text in the format of the kernel's /proc files to the parsers and compares the
 * numbers they store, then reads the running machine and checks the formatting of uptimes. The
 * parsers fill in a HostInfo passed to them, so several can add to the same one.
 */
#include "platform/host/hostinfo.h"

#include <gtest/gtest.h>

namespace crv {
namespace {

TEST(HostInfo, ReadsTheKernelsFiles) {
  HostInfo x86;
  parseCpuInfo(
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5 CPU\n"
      "cpu MHz\t\t: 2596.096\n\nprocessor\t: 1\nmodel name\t: Intel(R) Core(TM) i5 CPU\n"
      "cpu MHz\t\t: 800.000\n",
      x86);
  EXPECT_EQ(x86.cpuModel, "Intel(R) Core(TM) i5 CPU");
  // Two "processor" lines count as two, while the clock is that of the first, 2596.096 and not
  // 800.
  EXPECT_EQ(x86.cpus, 2);
  EXPECT_DOUBLE_EQ(x86.cpuMHz, 2596.096);

  HostInfo arm;
  parseCpuInfo(
      "processor\t: 0\nBogoMIPS\t: 108.00\n\nprocessor\t: 1\n\nModel\t\t: Raspberry Pi 4\n", arm);
  // Without a "model name" line the board's "Model" serves; BogoMIPS is not taken for a clock, so
  // cpuMHz stays 0.
  EXPECT_EQ(arm.cpuModel, "Raspberry Pi 4");
  EXPECT_EQ(arm.cpus, 2);
  EXPECT_EQ(arm.cpuMHz, 0);

  HostInfo m;
  parseMemInfo(
      "MemTotal:       24680648 kB\nMemFree:        19816864 kB\n"
      "MemAvailable:   24061744 kB\n",
      m);
  // The kB figures are stored as bytes; the product is beyond 32 bits, hence the ull.
  EXPECT_EQ(m.memTotal, 24680648ull * 1024);
  EXPECT_EQ(m.memAvailable, 24061744ull * 1024);
  parseUptime("831.04 10905.40\n", m);
  EXPECT_DOUBLE_EQ(m.uptime, 831.04);
  parseLoadAvg("2.87 3.22 1.58 2/241 29982\n", m);
  EXPECT_DOUBLE_EQ(m.load[2], 1.58);
}

TEST(HostInfo, LiveValuesAreThere) {
  HostInfo live = readHostInfo();
  EXPECT_GT(live.cpus, 0);
  EXPECT_GT(live.memTotal, live.memAvailable);
  EXPECT_GT(live.uptime, 0);
}

// Seconds are dropped, not rounded: 59 gives "0:00".
TEST(HostInfo, UptimeText) {
  EXPECT_EQ(uptimeText(59), "0:00");
  EXPECT_EQ(uptimeText(3 * 3600 + 5 * 60 + 7), "3:05");
  EXPECT_EQ(uptimeText(86400 + 60), "1 day, 0:01");
  EXPECT_EQ(uptimeText(3 * 86400 + 4 * 3600 + 5 * 60), "3 days, 4:05");
}

}  // namespace
}  // namespace crv
