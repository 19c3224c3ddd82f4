/*
 * Takes the speed measurements directly, without the program's screen, and checks that they give
 * plausible figures, clean up and report failure.
 */
#include "companions/sysinfo/speed.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(Speed, ArithmeticAndMemoryFigures) {
  // The floor is set low, so that a slow or busy machine still passes.
  EXPECT_GT(measureInteger(20), 1e6);
  EXPECT_GT(measureMemory(20), 1e6);
}

TEST(Speed, DiskFigureLeavesNothingBehind) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  DiskSpeed speed;
  std::string error;
  ASSERT_TRUE(measureDisk(*t.m.dos, "D:\\", 1 << 20, speed, error)) << error;
  EXPECT_GT(speed.writeBytesPerSec, 0);
  EXPECT_GT(speed.readBytesPerSec, 0);
  EXPECT_TRUE(std::filesystem::is_empty(drives.root('D')));
}

TEST(Speed, DiskThatCannotTakeTheFileSaysWhy) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  DiskSpeed speed;
  std::string error;
  // The missing directory is reported in DOS words, not in the host's.
  EXPECT_FALSE(measureDisk(*t.m.dos, "D:\\NOSUCH", 4096, speed, error));
  EXPECT_EQ(error, "Path not found");
}

}  // namespace
}  // namespace crv
