// The appointment file's lock: taken and given back on a descriptor that is
// open, never on one the save has closed already.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "scheduler/appfiles.h"
#include "tests/scheduler/diary.h"

namespace {

struct LockCall {
  int op;
  int error;  // 0 when the call succeeded
};
std::vector<LockCall> g_calls;
bool g_recording = false;

}  // namespace

// Every flock() of this test program comes through here and is noted, then
// done by the C library's own.
extern "C" int flock(int fd, int op) {
  using Real = int (*)(int, int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "flock"));
  const int rc = real(fd, op);
  if (g_recording) g_calls.push_back({op, rc == 0 ? 0 : errno});
  return rc;
}

namespace crv {
namespace {

TEST(AppointmentLock, EveryLockCallMeetsAnOpenFile) {
  test::Diary d;
  g_calls.clear();
  g_recording = true;
  {
    AppointmentFiles f;
    f.OpenAppointmentFiles();
    DayRecord r;
    StoreSlot(r, 0, "Staff meeting");
    int32_t record = 0;
    f.SaveDay(33000, r, record);  // a new day, then the same day again
    f.OpenAppointmentFiles();
    f.SaveDay(33000, r, record);
  }
  g_recording = false;
  int exclusive = 0;
  for (const LockCall& c : g_calls) {
    EXPECT_EQ(c.error, 0) << "flock(" << c.op << ") failed: " << std::strerror(c.error);
    exclusive += c.op == LOCK_EX;
  }
  EXPECT_EQ(exclusive, 2);
  EXPECT_EQ(d.app(), test::Diary::record({{0, "Staff meeting"}}));
}

}  // namespace
}  // namespace crv
