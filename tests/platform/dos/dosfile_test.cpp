#include "platform/dos/dosfile.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/fixture.h"

namespace crv {
namespace {

using namespace doserr;

class DosFileTest : public ::testing::Test {
 protected:
  test::TestMachine t;
  test::TestDrives drives{t, "C"};
  Dos& dos = *drives.dos;

  // Whether C:\F.TXT can be opened for writing: not while a handle that
  // denies writing to others is still open on it.
  bool writable() {
    int h = 0;
    if (dos.open("C:\\F.TXT", openmode::kWrite, h) != kOk) return false;
    dos.close(h);
    return true;
  }
};

TEST_F(DosFileTest, ClosedOnEveryWayOutOfItsScope) {
  drives.put('C', "F.TXT", "data");
  try {
    DosFile f(dos);
    ASSERT_EQ(f.open("C:\\F.TXT", openmode::kRead | openmode::kDenyWrite), kOk);
    EXPECT_FALSE(writable());
    throw std::runtime_error("a restart, say");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(writable());
}

TEST_F(DosFileTest, MovingHandsTheHandleOnAndAFailedOpenHoldsNothing) {
  drives.put('C', "F.TXT", "data");
  DosFile outer(dos);
  {
    DosFile inner(dos);
    ASSERT_EQ(inner.open("C:\\F.TXT", openmode::kRead | openmode::kDenyWrite), kOk);
    outer = std::move(inner);
    EXPECT_FALSE(inner.isOpen());
  }
  EXPECT_FALSE(writable()) << "the moved-from file closed the handle";
  // A new open closes what was held, whatever the open's outcome.
  EXPECT_EQ(outer.open("C:\\NONE.TXT", openmode::kRead), kFileNotFound);
  EXPECT_FALSE(outer.isOpen());
  EXPECT_TRUE(writable());
  EXPECT_EQ(outer.close(), kOk);
}

TEST_F(DosFileTest, ReleasedHandleStaysOpen) {
  drives.put('C', "F.TXT", "data");
  int h = 0;
  {
    DosFile f(dos);
    ASSERT_EQ(f.open("C:\\F.TXT", openmode::kRead | openmode::kDenyWrite), kOk);
    h = f.release();
  }
  EXPECT_FALSE(writable());
  EXPECT_EQ(dos.close(h), kOk);
}

// A temporary file that is not finished goes with its scope; a finished one
// is in its place and no longer the scope's.
TEST_F(DosFileTest, UnfinishedTemporaryFileIsDiscarded) {
  auto leftovers = [&] {
    std::string record;
    return dos.findFirst("C:\\CRVCP*.$$$", 0, record) == kOk;
  };
  {
    DosFile f(dos);
    ASSERT_EQ(f.createTemp("C:\\OUT.TXT"), kOk);
    EXPECT_TRUE(leftovers());
  }
  EXPECT_FALSE(leftovers());
  {
    DosFile f(dos);
    ASSERT_EQ(f.createTemp("C:\\OUT.TXT"), kOk);
    size_t done = 0;
    ASSERT_EQ(dos.write(f.handle(), "new", 3, done), kOk);
    EXPECT_EQ(f.finishTemp("C:\\OUT.TXT"), kOk);
    EXPECT_FALSE(f.isOpen());
  }
  EXPECT_FALSE(leftovers());
  EXPECT_EQ(drives.get('C', "OUT.TXT"), "new");
}

}  // namespace
}  // namespace crv
