// COPY of one large file through the command interpreter against the host's
// cp on the same file, timed side by side in one run; the counter "ratio" is
// interpreter time over cp time. The size is 1 GiB unless CRV_BENCH_COPY_MB
// says otherwise.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support.h"
#include "platform/prompt/command.h"
#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;
using crv::bench::Clock;
using crv::bench::seconds;

void makeFile(const std::string& path, size_t mib) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<char> block(1 << 20);
  uint32_t x = 12345;
  for (auto& c : block) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  for (size_t i = 0; i < mib; ++i) {
    block[i % block.size()] ^= 1;  // no two blocks alike
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
  }
  ::close(fd);
}

double hostCp(const std::string& from, const std::string& to) {
  auto t0 = Clock::now();
  crv::bench::runHost({"cp", from, to});
  return seconds(t0, Clock::now());
}

void BM_CopyAgainstCp(benchmark::State& state) {
  const char* mbText = std::getenv("CRV_BENCH_COPY_MB");
  size_t mib = mbText ? static_cast<size_t>(std::atol(mbText)) : 1024;
  crv::test::TestMachine t;
  crv::test::TestDrives d(t, "C");
  std::string src = d.host('C', "BIG.DAT");
  makeFile(src, mib);
  double totalCopy = 0, totalCp = 0;
  for (auto _ : state) {
    fs::remove(d.host('C', "OUT.DAT"));
    fs::remove(d.host('C', "CP.DAT"));
    // Each side starts with no dirty pages of the other's to write back, and
    // the order alternates so that neither always runs second.
    auto timeCopy = [&] {
      ::sync();
      auto t0 = Clock::now();
      crv::runCommand("copy big.dat out.dat > nul");
      return seconds(t0, Clock::now());
    };
    auto timeCp = [&] {
      ::sync();
      return hostCp(src, d.host('C', "CP.DAT"));
    };
    const auto [copy, cp] = crv::bench::sideBySide(state, timeCopy, timeCp);
    if (fs::file_size(d.host('C', "OUT.DAT")) != mib << 20) state.SkipWithError("copy incomplete");
    totalCopy += copy;
    totalCp += cp;
    state.SetIterationTime(copy);
  }
  state.counters["cp_s"] = totalCp / static_cast<double>(state.iterations());
  state.counters["copy_s"] = totalCopy / static_cast<double>(state.iterations());
  state.counters["ratio"] = totalCopy / totalCp;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (mib << 20)));
}
BENCHMARK(BM_CopyAgainstCp)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
