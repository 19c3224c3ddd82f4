// Saving a new day into a diary that already holds a century of days, and
// looking a day up in that index.
#include <benchmark/benchmark.h>

#include <random>

#include "tests/scheduler/diary.h"

namespace crv {
namespace {

constexpr int32_t kCentury = 36500;

// A diary of kCentury days, day i in record i, written straight to disk.
void fillCentury(test::Diary& d) {
  std::string app, ndx;
  app.reserve(static_cast<size_t>(kCentury) * kRecordBytes);
  for (int32_t i = 1; i <= kCentury; ++i) {
    DayRecord r;
    StoreSlot(r, i % kSlotCount, "appointment " + std::to_string(i));
    app.append(reinterpret_cast<const char*>(r.slots.data()), kRecordBytes);
    ndx += IndexLine({i, i});
  }
  test::Diary::put(d.appPath(), app);
  test::Diary::put(d.ndxPath(), ndx);
}

// One run's worth of file work: open, look the day up, save it as new.
void BM_SaveNewDayIntoCentury(benchmark::State& state) {
  test::Diary d;
  fillCentury(d);
  int32_t day = kCentury;
  DayRecord r;
  StoreSlot(r, 0, "benchmark");
  for (auto _ : state) {
    AppointmentFiles f;
    f.OpenAppointmentFiles();
    int32_t record = f.FindRecord(++day);
    f.SaveDay(day, r, record);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_SaveNewDayIntoCentury)
    ->Iterations(40)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_FindRecordInCentury(benchmark::State& state) {
  std::vector<IndexEntry> index;
  for (int32_t i = 1; i <= kCentury; ++i) index.push_back({2 * i, i});
  std::mt19937 rng(1);
  std::vector<int32_t> keys(4096);
  for (auto& k : keys) k = static_cast<int32_t>(rng() % (2 * kCentury + 2));  // half absent
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FindRecord(index, keys[i++ & 4095]));
}
BENCHMARK(BM_FindRecordInCentury)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
