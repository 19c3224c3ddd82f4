/*
 * Checks that DRIVEREADY, counting drives from 0 for A, gives -1 for a readable drive and 0
 * otherwise, also for numbers without a drive.
 */
#include "kit/hardware.h"

#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(DriveReady, ReadyOnlyWhenTheDriveCanRead) {
  test::TestMachine t;
  test::TestDrives drives(t, "ACD");
  EXPECT_EQ(DRIVEREADY(0), -1);
  EXPECT_EQ(DRIVEREADY(1), 0) << "no drive B";
  EXPECT_EQ(DRIVEREADY(4), 0);
  EXPECT_EQ(DRIVEREADY(-1), 0);
  drives.eject('A');
  EXPECT_EQ(DRIVEREADY(0), 0);
  drives.insert('A');
  EXPECT_EQ(DRIVEREADY(0), -1);
}

}  // namespace
}  // namespace crv
