// BACKUP of a tree onto a fixed drive against `tar -cf` of the same tree,
// both whole programs timed side by side in one run; the counter "ratio" is
// BACKUP's time over tar's. Two trees: 10,000 small files in 100
// directories, and one large file (1 GiB unless CRV_BENCH_BACKUP_MB says
// otherwise).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support.h"

namespace {

namespace fs = std::filesystem;
using crv::bench::Clock;
using crv::bench::seconds;

// Beside the drives, the directory tar writes its archive in.
struct Tree : crv::bench::TwoDrives {
  Tree() : TwoDrives("crv-bench-backup") { fs::create_directories(base / "tar"); }
};

void writeFile(const fs::path& p, size_t bytes, uint32_t seed) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // For zero bytes the block is empty, but the loop below then never runs, so the modulo by its
  // size is never reached.
  std::vector<char> block(std::min<size_t>(bytes, 1 << 20));
  uint32_t x = seed;
  for (auto& c : block) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  for (size_t done = 0; done < bytes;) {
    block[done % block.size()] ^= 1;
    const size_t n = std::min(block.size(), bytes - done);
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
    done += n;
  }
  ::close(fd);
}

void againstTar(benchmark::State& state, Tree& t) {
  const std::string backup = std::string(CRV_BIN_DIR) + "/backup";
  auto timeBackup = [&] {
    ::sync();
    auto t0 = Clock::now();
    crv::bench::runHost({backup, "c:\\", "d:", "/s"}, true);
    const double secs = seconds(t0, Clock::now());
    if (!fs::exists(t.base / "d/BACKUP/CONTROL.001")) state.SkipWithError("backup incomplete");
    return secs;
  };
  auto timeTar = [&] {
    ::sync();
    auto t0 = Clock::now();
    crv::bench::runHost(
        {"tar", "-cf", (t.base / "tar/out.tar").string(), "-C", (t.base / "c").string(), "."});
    return seconds(t0, Clock::now());
  };
  auto clear = [&] {
    fs::remove_all(t.base / "d/BACKUP");
    fs::remove(t.base / "tar/out.tar");
    ::sync();
  };
  crv::bench::timeAgainst(state, timeBackup, timeTar, clear, "backup", "tar");
}

void BM_BackupSmallFilesAgainstTar(benchmark::State& state) {
  Tree t;
  for (int d = 0; d < 100; ++d) {
    const fs::path dir = t.base / "c" / ("DIR" + std::to_string(d));
    fs::create_directories(dir);
    // Sizes run from 500 to 500 + 37 * 99 = 4163 bytes, about 23 MB over the whole tree, and d *
    // 100 + f gives each file its own seed from 0 to 9999.
    for (int f = 0; f < 100; ++f)
      writeFile(dir / ("FILE" + std::to_string(f) + ".TXT"), 500 + 37 * f, d * 100 + f);
  }
  againstTar(state, t);
}
// Four rounds, an even number, let the helper's alternating order put each side first equally
// often.
BENCHMARK(BM_BackupSmallFilesAgainstTar)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

void BM_BackupLargeFileAgainstTar(benchmark::State& state) {
  const char* mbText = std::getenv("CRV_BENCH_BACKUP_MB");
  // atol turns text that is not a number into 0, which makes BIG.DAT empty.
  const size_t mib = mbText ? static_cast<size_t>(std::atol(mbText)) : 1024;
  Tree t;
  writeFile(t.base / "c/BIG.DAT", mib << 20, 7);
  againstTar(state, t);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (mib << 20)));
}
BENCHMARK(BM_BackupLargeFileAgainstTar)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
