// Saves killed at random moments, and two processes saving at once: the
// diary must always read back as a state some sequence of whole saves made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "tests/scheduler/diary.h"

namespace crv {
namespace {

using test::Diary;
using Days = std::map<int32_t, std::string>;  // day number -> its 600 bytes

std::string bytes(const DayRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.slots.data()), kRecordBytes);
}

// The diary as a fresh run of the program sees it; the loader itself refuses
// an index that does not match the records.
Days readBack() {
  AppointmentFiles f;
  f.OpenAppointmentFiles();
  EXPECT_EQ(static_cast<int32_t>(f.index().size()), f.recordCount());
  Days days;
  for (const IndexEntry& e : f.index()) {
    DayRecord r;
    f.ReadDayRecord(e.record, r);
    days[e.day] = bytes(r);
  }
  return days;
}

// Save i of a round, as one run of the program would make it: read the day,
// retype one slot, save.
struct Save {
  int32_t day;
  int slot;
  std::string text;
};
Save saveOf(int round, int i) {
  return {40000 + static_cast<int32_t>((i * 7 + round * 13) % 300), i % kSlotCount,
          "round " + std::to_string(round) + " save " + std::to_string(i)};
}

void applySave(Days& days, const Save& s) {
  DayRecord r;
  auto it = days.find(s.day);
  if (it != days.end()) std::memcpy(r.slots.data(), it->second.data(), kRecordBytes);
  StoreSlot(r, s.slot, s.text);
  days[s.day] = bytes(r);
}

void saveInProcess(const Save& s) {
  AppointmentFiles f;
  f.OpenAppointmentFiles();
  DayRecord r;
  int32_t record = f.FindRecord(s.day);
  if (record) f.ReadDayRecord(record, r);
  StoreSlot(r, s.slot, s.text);
  f.SaveDay(s.day, r, record);
}

// Saves for ever, the i-th as next(i) gives it, one byte down the pipe
// after each.
[[noreturn]] void childSaves(const std::function<Save(int)>& next, int done) {
  try {
    for (int i = 0;; ++i) {
      saveInProcess(next(i));
      if (write(done, "s", 1) != 1) _exit(4);
    }
  } catch (...) {
    _exit(3);
  }
}

// A child that saves for ever (childSaves), killed once it has made `whole`
// saves and a pause more has passed: somewhere in a later save.
void killMidSave(const std::function<Save(int)>& next, unsigned whole,
                 std::chrono::microseconds pause) {
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(done[0]);
    childSaves(next, done[1]);
  }
  close(done[1]);
  for (; whole > 0; --whole) {
    char b;
    ASSERT_EQ(read(done[0], &b, 1), 1) << "the saving child ended early";
  }
  std::this_thread::sleep_for(pause);
  kill(pid, SIGKILL);
  close(done[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own, status " << status;
}

TEST(AppointmentCrash, KilledSavesLeaveAWholeState) {
  Diary d;
  Days state;
  std::mt19937 rng(7);
  int rounds = 60, maxSteps = 100000;
  for (int round = 0; round < rounds; ++round) {
    // Let one to four saves finish, then kill somewhere in a later one
    // (a save takes about a millisecond).
    const unsigned whole = 1 + rng() % 4;
    const std::chrono::microseconds pause(rng() % 2000);
    ASSERT_NO_FATAL_FAILURE(killMidSave([round](int i) { return saveOf(round, i); }, whole, pause));

    Days seen = readBack();
    // Which prefix of this round's saves does the diary show? Count the days
    // that differ and follow the count save by save.
    Days model = state;
    auto differs = [&](int32_t day) {
      auto a = model.find(day), b = seen.find(day);
      return (a == model.end()) != (b == seen.end()) ||
             (a != model.end() && a->second != b->second);
    };
    size_t mismatches = 0;
    for (auto& [day, _] : model) mismatches += differs(day);
    for (auto& [day, _] : seen) mismatches += !model.count(day);
    int step = 0;
    while (mismatches != 0 && step < maxSteps) {
      Save s = saveOf(round, step++);
      bool before = differs(s.day);
      applySave(model, s);
      mismatches = mismatches - before + differs(s.day);
    }
    ASSERT_EQ(mismatches, 0u) << "round " << round << ": no sequence of whole saves gives this";
    state = model;
  }
  // After all that, an ordinary save leaves the files tidy.
  saveInProcess({1, 0, "last"});
  EXPECT_FALSE(d.exists(d.sparePath()));
  EXPECT_EQ(d.app().size(), static_cast<size_t>(kRecordBytes) * (state.size() + 1));
  EXPECT_GT(state.size(), 20u) << "the rounds should have added days";
}

// The host cuts a killed write short at a page boundary. Record 7 spans the
// first one (byte 4096 is byte 46 of its slot 9), so a day rewritten there
// again and again, and killed, shows whether a rewrite can be left half new.
TEST(AppointmentCrash, KilledRewriteOfARecordAcrossAPageLeavesItWhole) {
  Diary d;
  for (int day = 1; day <= 7; ++day) saveInProcess({day, 0, "day " + std::to_string(day)});
  const std::string before = d.app();
  ASSERT_EQ(before.size(), 7u * kRecordBytes);
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    auto rewrite = [round](int i) {
      return Save{7, 9, std::string(kSlotBytes, static_cast<char>('a' + (round + i) % 26))};
    };
    ASSERT_NO_FATAL_FAILURE(killMidSave(rewrite, 1, std::chrono::microseconds(rng() % 1500)));

    Days seen = readBack();
    ASSERT_EQ(seen.size(), 7u);
    const std::string& day7 = seen[7];
    EXPECT_EQ(day7.substr(0, 9 * kSlotBytes), before.substr(6 * kRecordBytes, 9 * kSlotBytes));
    std::string slot = day7.substr(9 * kSlotBytes, kSlotBytes);
    ASSERT_EQ(slot, std::string(kSlotBytes, slot[0])) << "round " << round << ": half a save";
  }
}

TEST(AppointmentCrash, TwoProcessesSavingNewDaysAtOnceKeepBoth) {
  Diary d;
  saveInProcess({30000, 0, "before"});  // so that both start from records and an index
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const int perChild = 40;
  pid_t kids[2];
  for (int c = 0; c < 2; ++c) {
    kids[c] = fork();
    ASSERT_GE(kids[c], 0);
    if (kids[c] == 0) {
      close(go[1]);
      char b;
      [[maybe_unused]] ssize_t r = read(go[0], &b, 1);  // returns when the parent lets go
      try {
        for (int i = 0; i < perChild; ++i)
          saveInProcess({40000 + c * 1000 + i, i % kSlotCount, "child " + std::to_string(c)});
      } catch (...) {
        _exit(3);
      }
      _exit(0);
    }
  }
  close(go[0]);
  close(go[1]);
  for (pid_t k : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(k, &status, 0), k);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  Days seen = readBack();
  EXPECT_EQ(seen.size(), 1u + 2 * perChild);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < perChild; ++i) {
      auto it = seen.find(40000 + c * 1000 + i);
      ASSERT_NE(it, seen.end()) << "child " << c << " lost day " << i;
      EXPECT_EQ(it->second.substr(static_cast<size_t>(i % kSlotCount) * kSlotBytes, 7),
                "child " + std::to_string(c));
    }
}

}  // namespace
}  // namespace crv
