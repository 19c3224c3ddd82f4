// The Archive Viewer's list of a ZIP of 100,000 entries: how long reading
// the list takes (the central directory alone), against `unzip -l` of the
// same file, and how long one screen of the list takes to draw while
// scrolling through it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bench/support.h"
#include "companions/archive/arcread.h"
#include "companions/archive/crvav.h"
#include "tests/support/archives.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 100000;

const fs::path& bigZip() {
  static const fs::path p = [] {
    fs::path path =
        fs::temp_directory_path() / ("crvav-bench-" + std::to_string(::getpid()) + ".zip");
    std::vector<test::Item> items;
    items.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i)
      items.emplace_back("dir" + std::to_string(i / 1000) + "/file" + std::to_string(i) + ".txt",
                         "entry " + std::to_string(i));
    test::writeArchive(path, "zip", items);
    std::atexit([] {
      fs::remove(fs::temp_directory_path() /
                 ("crvav-bench-" + std::to_string(::getpid()) + ".zip"));
    });
    return path;
  }();
  return p;
}

void BM_ArchiveListOf100000Entries(benchmark::State& state) {
  const fs::path& zip = bigZip();
  ArchiveListing l;
  std::string error;
  for (auto _ : state) {
    if (!listArchive(zip, l, error)) state.SkipWithError(error.c_str());
  }
  if (l.entries.size() != kEntries || l.entries.back().packed < 0)
    state.SkipWithError("the list is not whole");
  state.counters["entries"] = static_cast<double>(l.entries.size());
}
BENCHMARK(BM_ArchiveListOf100000Entries)->Unit(benchmark::kMillisecond);

// The same list side by side with `unzip -l` of the same file, run as a
// whole program each round (ours in this process: its start-up is a few
// milliseconds); the counter "ratio" is our time over unzip's.
void BM_ArchiveListAgainstUnzip(benchmark::State& state) {
  const fs::path& zip = bigZip();
  auto ours = [&] {
    ArchiveListing l;
    std::string error;
    const auto t0 = bench::Clock::now();
    if (!listArchive(zip, l, error)) state.SkipWithError(error.c_str());
    return bench::seconds(t0, bench::Clock::now());
  };
  auto unzip = [&] {
    const auto t0 = bench::Clock::now();
    if (!bench::runHost({"unzip", "-l", zip.string()}, true)) state.SkipWithError("no unzip here");
    return bench::seconds(t0, bench::Clock::now());
  };
  bench::timeAgainst(state, ours, unzip);
}
BENCHMARK(BM_ArchiveListAgainstUnzip)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_ArchiveListScreenRows(benchmark::State& state) {
  const fs::path& zip = bigZip();
  ArchiveListing l;
  std::string error;
  listArchive(zip, l, error);
  size_t first = 0;
  for (auto _ : state) {
    // One screen of rows, a page further each time.
    for (size_t i = 0; i < 17; ++i)
      benchmark::DoNotOptimize(entryRow(l.entries[(first + i) % l.entries.size()], false));
    first += 17;
  }
}
BENCHMARK(BM_ArchiveListScreenRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
