// A file copied through DOS handles in 1024-byte blocks, the way the
// shell's own copy routine moves data, against the host's cp of the same
// file, side by side in each iteration; "ratio" is the handle loop's time
// over cp's. The handles' read-ahead and write-behind are what keep the
// small blocks from costing a system call each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "bench/support.h"
#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using bench::Clock;
using bench::seconds;
constexpr size_t kMiB = 64;

bool copyByHandles(Dos& dos, const std::string& from, const std::string& to) {
  int in = 0, out = 0;
  if (dos.open(from, openmode::kRead | openmode::kDenyWrite, in) != doserr::kOk) return false;
  if (dos.create(to, 0, out) != doserr::kOk) return false;
  char block[1024];
  size_t got = 0, done = 0;
  bool ok = true;
  do {
    ok = dos.read(in, block, sizeof block, got) == doserr::kOk &&
         dos.write(out, block, got, done) == doserr::kOk && done == got;
  } while (ok && got == sizeof block);
  dos.close(in);
  return dos.close(out) == doserr::kOk && ok;
}

void BM_HandleCopyVersusCp(benchmark::State& state) {
  test::TestMachine t;
  test::TestDrives drives(t, "C");
  {
    std::vector<char> mib(1 << 20, 'x');
    int fd = ::open(drives.host('C', "SOURCE.DAT").c_str(), O_CREAT | O_WRONLY, 0644);
    for (size_t i = 0; i < kMiB; ++i)
      if (::write(fd, mib.data(), mib.size()) < 0) break;
    ::close(fd);
  }
  double ours = 0, theirs = 0;
  bench::runHost(
      {"cp", drives.host('C', "SOURCE.DAT"), drives.host('C', "CP.DAT")});  // warm the page cache
  for (auto _ : state) {
    auto a = Clock::now();
    if (!copyByHandles(*drives.dos, "C:\\SOURCE.DAT", "C:\\COPY.DAT"))
      state.SkipWithError("copy failed");
    auto b = Clock::now();
    bench::runHost({"cp", drives.host('C', "SOURCE.DAT"), drives.host('C', "CP.DAT")});
    auto c = Clock::now();
    ours += seconds(a, b);
    theirs += seconds(b, c);
    state.SetIterationTime(seconds(a, b));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB << 20));
  state.counters["cp_seconds"] = theirs / static_cast<double>(state.iterations());
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_HandleCopyVersusCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
