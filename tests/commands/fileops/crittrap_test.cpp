/*
 * Checks how the trap turns critical errors of DOS calls into result codes, and how it gives the
 * handler back. TRAPON starts with a cleared code, TRAPCHECK adjusts the outcome of each call made
 * under the trap, and TRAPOFF or the end of a TrapScope restores the earlier handler.
 */
#include "commands/fileops/crittrap.h"

#include <gtest/gtest.h>

#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using namespace doserr;

class CritTrapTest : public ::testing::Test {
 protected:
  // The order matters: drives is built on t, and dos refers into drives.
  test::TestMachine t;
  test::TestDrives drives{t};
  Dos& dos = *drives.dos;

  // A DOS call's failure flag and result, passed through TRAPCHECK.
  std::pair<int, int> checked(int rc) {
    int failed = rc != kOk, result = rc;
    TRAPCHECK(failed, result);
    return {failed, result};
  }
};

TEST_F(CritTrapTest, CriticalErrorsBecomeNineteenPlusTheirNumber) {
  TRAPON();
  int h = 0;
  EXPECT_EQ(checked(dos.open("C:\\NONE.TXT", openmode::kRead, h)), std::make_pair(1, kFileNotFound))
      << "an ordinary error stands";
  drives.eject('A');
  // A drive that isn't ready is critical error 2, so the result is 19 + 2 = 21. TRAPCODE gives the
  // number plus one, here 3, which leaves 0 to mean that none occurred.
  EXPECT_EQ(checked(dos.open("A:\\F.TXT", openmode::kRead, h)), std::make_pair(1, 21));
  EXPECT_EQ(TRAPCODE(), 3);
  // The first critical error is kept.
  drives.insert('A');
  EXPECT_EQ(checked(dos.create("A:\\F.TXT", 0, h)), std::make_pair(1, 21))
      << "a call after it fails too";
  dos.close(h);
  TRAPOFF();
  TRAPON();
  EXPECT_EQ(TRAPCODE(), 0);
  EXPECT_EQ(checked(kOk), std::make_pair(0, kOk));
  TRAPOFF();
}

TEST_F(CritTrapTest, WriteProtectedDisk) {
  test::TempMount mnt(drives.root('A'), "tmpfs", "ro");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  TRAPON();
  int h = 0;
  // Write protection is critical error 0, hence 19 + 0.
  EXPECT_EQ(checked(dos.create("A:\\F.TXT", 0, h)), std::make_pair(1, 19));
  TRAPOFF();
}

TEST_F(CritTrapTest, TrapOffPutsTheEarlierHandlerBack) {
  std::vector<int> earlier;
  dos.setCriticalHandler([&](int n) { earlier.push_back(n); });
  TRAPON();
  drives.eject('A');
  DiskFree f;
  dos.freeSpace(0, f);
  // While the trap is on, the earlier handler must not hear of the error.
  EXPECT_TRUE(earlier.empty());
  TRAPOFF();
  dos.freeSpace(0, f);
  EXPECT_EQ(earlier, std::vector<int>{critical::kNotReady});
}

// A restart leaving a dialogue between the two calls must not leave the trap
// installed: the scope's end puts the earlier handler back.
TEST_F(CritTrapTest, ARestartThroughTheTrapsScopeTakesItOff) {
  std::vector<int> earlier;
  dos.setCriticalHandler([&](int n) { earlier.push_back(n); });
  drives.eject('A');
  DiskFree f;
  try {
    TrapScope trap;
    dos.freeSpace(0, f);
    EXPECT_EQ(TRAPCODE(), critical::kNotReady + 1);
    RESTART();
  } catch (const Restart&) {
  }
  EXPECT_TRUE(earlier.empty());
  dos.freeSpace(0, f);
  EXPECT_EQ(earlier, std::vector<int>{critical::kNotReady});
}

}  // namespace
}  // namespace crv
