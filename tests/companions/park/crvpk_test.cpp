/*
 * Runs the parking program on test drives, with one scripted key and drive A empty, then calls
 * parkDrive directly on a root directory that does not exist.
 */
#include "companions/park/crvpk.h"

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "platform/dos/park.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(ParkDrive, EveryDriveParkedThenAKey) {
  test::TestMachine t;
  test::TestDrives drives(t, "ACD");
  drives.eject('A');
  t.backend.keys(" ");
  CRVPK("");
  EXPECT_TRUE(t.shows("Drive C:  parked")) << t.dump();
  EXPECT_TRUE(t.shows("Drive D:  parked")) << t.dump();
  EXPECT_TRUE(t.shows("Drive A:  no diskette")) << t.dump();
  EXPECT_TRUE(t.shows("You may now switch off the computer.")) << t.dump();
  // An empty script means the program waited for the one key and took it before returning.
  EXPECT_TRUE(t.backend.scriptEmpty());
}

TEST(ParkDrive, AMissingFixedDriveIsNotParked) {
  Drive gone;
  gone.root = "/nonexistent/corvelle/drive";
  std::string error;
  EXPECT_FALSE(parkDrive(gone, error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
}  // namespace crv
