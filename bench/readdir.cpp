// Reading a big directory: READDIR of 100,000 files (every match counted,
// 255 stored) against `ls -lU` of the same directory, which also reads every
// entry's inode. Both run side by side in each iteration; the "ratio"
// counter is READDIR's time over ls's (at most 1.0 is the aim).
#include "util/readdir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "bench/support.h"
#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using bench::Clock;
using bench::seconds;
constexpr int kFiles = 100000;

void runLs(const std::string& dir) {
  bench::runHost({"ls", "-lU", dir}, true);
}

void BM_ReadDirVersusLs(benchmark::State& state) {
  test::TestMachine t;
  test::TestDrives drives(t, "C");
  const std::string dir = drives.host('C', "BIG");
  std::filesystem::create_directories(dir);
  char name[64];
  for (int i = 0; i < kFiles; ++i) {
    // Long host names, so that every entry needs an alias.
    std::snprintf(name, sizeof name, "/report-%06d.data", i);
    ::close(::open((dir + name).c_str(), O_CREAT | O_WRONLY, 0644));
  }
  DirTable table = makeDirTable(255);
  int count = 0;
  double ours = 0, theirs = 0;
  runLs(dir);  // warm the caches for both
  for (auto _ : state) {
    drives.dos->dropCaches();
    std::string spec = "C:\\BIG\\*.*";
    auto a = Clock::now();
    READDIR(spec, table, "RHSAN", count);
    auto b = Clock::now();
    runLs(dir);
    auto c = Clock::now();
    ours += seconds(a, b);
    theirs += seconds(b, c);
    state.SetIterationTime(seconds(a, b));
  }
  if (count != kFiles) state.SkipWithError(("READDIR counted " + std::to_string(count)).c_str());
  state.counters["ls_seconds"] = theirs / static_cast<double>(state.iterations());
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_ReadDirVersusLs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
