/*
 * Checks the parking report that CRVPK puts on the screen for three kinds of result, and calls
 * parkDrive directly for a drive whose root directory does not exist.
 */
#include "park/crvpk.h"

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/park.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

bool shows(const test::TestMachine& t, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (t.text(r).find(text) != std::string::npos) return true;
  return false;
}

TEST(ParkDrive, EveryDriveParkedThenAKey) {
  test::TestMachine t;
  test::TestDrives drives(t, "ACD");
  drives.eject('A');
  // The key is queued before the call because CRVPK takes one before it returns; the empty script
  // at the end proves it was read.
  t.backend.keys(" ");
  CRVPK("");
  EXPECT_TRUE(shows(t, "Drive C:  parked")) << t.dump();
  EXPECT_TRUE(shows(t, "Drive D:  parked")) << t.dump();
  EXPECT_TRUE(shows(t, "Drive A:  no diskette")) << t.dump();
  EXPECT_TRUE(shows(t, "You may now switch off the computer.")) << t.dump();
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
