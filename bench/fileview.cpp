// File View on a 5 GB file: opening it and jumping to its end (Ctrl+End),
// as the viewer does it with its pages read on demand. The file is sparse
// with text at both ends, so it opens as text and the end is found by
// looking back from the end alone. "peak_rss_mb" is the process's peak
// resident memory after the runs: what the viewer kept stays bounded by
// its page cache, whatever the file's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "companions/fileview/crvfv.h"
#include "tests/support/fixture.h"
#include "tests/support/recording.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

void BM_FileViewOpenAndJumpToEndOf5GB(benchmark::State& state) {
  ManualClock clock{DateTime{1992, 2, 4, 9, 30, 0}};
  test::RecordingBackend backend{clock};
  Machine m{backend, clock};
  test::TestDrives drives(m, "C");
  const fs::path p = drives.host('C', "HUGE.LOG");
  const uint64_t size = 5ull << 30;
  std::string lines;
  for (int i = 1; i <= 6000; ++i) lines += "log line " + std::to_string(i) + "\n";
  {
    std::ofstream f(p, std::ios::binary);
    f << lines;
  }
  fs::resize_file(p, size);
  {
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(size - lines.size()));
    f << lines;
  }
  for (auto _ : state) {
    backend.frames.clear();
    backend.ext(117).key(keys::ch(keys::kEsc));  // Ctrl+End, Esc
    if (VIEWFILE("C:\\HUGE.LOG") != 0) state.SkipWithError("the file did not open");
  }
  if (backend.frames.empty() ||
      test::screenText(backend.frames.back(), 23, 1, 13) != "log line 6000")
    state.SkipWithError("Ctrl+End did not show the end");
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_mb"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  state.counters["file_gb"] = static_cast<double>(size) / (1 << 30);
}
BENCHMARK(BM_FileViewOpenAndJumpToEndOf5GB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
