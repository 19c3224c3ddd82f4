// Our DOS's tree walks as whole programs against the host tool a user would
// pick instead, side by side in every iteration; the counter "ratio" is our
// time over the peer's:
//
//   CHKDSK C:        of 100,000 files in 1,000 directories   du -s
//   TREE C:\BIG      of the same tree                        tree -d
//   XCOPY /S         of 10,000 files of 4 KiB                cp -r
//                    (on the temporary directory's file system, and on
//                    /dev/shm where it is a memory file system)
//
// CRV_BENCH_WALK_DIRS (1000) and CRV_BENCH_WALK_FILES (100 a directory)
// size the big tree.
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

using crv::bench::envSize;

// Drives C: and D: in a directory of their own under base (the temporary
// directory unless another is given), for the programs this one starts.
struct Tree : crv::bench::TwoDrives {
  explicit Tree(const fs::path& under = fs::temp_directory_path())
      : TwoDrives("crv-bench-walks", under) {}
  void fill(size_t dirs, size_t files, size_t bytes) {
    std::vector<char> data(bytes);
    uint32_t x = 7;
    for (char& c : data) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 24);
    }
    for (size_t d = 0; d < dirs; ++d) {
      const fs::path dir = base / "c/big" / ("d" + std::to_string(d));
      fs::create_directories(dir);
      for (size_t f = 0; f < files; ++f) {
        data[0] = static_cast<char>(f);
        int fd = ::open((dir / ("file" + std::to_string(f) + ".dat")).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
          std::abort();
        ::close(fd);
      }
    }
  }
};

std::string program(const char* name) {
  return std::string(CRV_BIN_DIR) + "/" + name;
}

// Both commands timed side by side; before is run untimed ahead of each.
void against(benchmark::State& state, const std::vector<std::string>& ours,
             const std::vector<std::string>& peer, const std::function<void()>& before = {}) {
  auto timed = [&](const std::vector<std::string>& args) {
    return [&, args] {
      if (before) before();
      auto t0 = Clock::now();
      crv::bench::runHost(args, true);
      return seconds(t0, Clock::now());
    };
  };
  crv::bench::runHost(ours, true);  // warm the page cache
  crv::bench::timeAgainst(state, timed(ours), timed(peer));
}

void BM_ChkdskAgainstDu(benchmark::State& state) {
  Tree t;
  t.fill(envSize("CRV_BENCH_WALK_DIRS", 1000), envSize("CRV_BENCH_WALK_FILES", 100), 100);
  against(state, {program("chkdsk"), "C:"}, {"du", "-s", (t.base / "c").string()});
}
BENCHMARK(BM_ChkdskAgainstDu)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_TreeAgainstTreeD(benchmark::State& state) {
  Tree t;
  t.fill(envSize("CRV_BENCH_WALK_DIRS", 1000), envSize("CRV_BENCH_WALK_FILES", 100), 100);
  against(state, {program("tree"), "C:\\BIG"}, {"tree", "-d", (t.base / "c/big").string()});
}
BENCHMARK(BM_TreeAgainstTreeD)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void xcopyAgainstCp(benchmark::State& state, const fs::path& under) {
  if (!fs::is_directory(under)) {
    state.SkipWithError("no such file system here");
    return;
  }
  Tree t(under);
  t.fill(100, 100, 4096);
  const fs::path ours = t.base / "d/OUT", peer = t.base / "d/cp";
  against(state, {program("xcopy"), "C:\\BIG", "D:\\OUT\\", "/S"},
          {"cp", "-r", (t.base / "c/big").string(), peer.string()}, [&] {
            fs::remove_all(ours);
            fs::remove_all(peer);
          });
}

void BM_XcopyAgainstCp(benchmark::State& state) {
  xcopyAgainstCp(state, fs::temp_directory_path());
}
BENCHMARK(BM_XcopyAgainstCp)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_XcopyAgainstCpInMemory(benchmark::State& state) {
  xcopyAgainstCp(state, "/dev/shm");
}
BENCHMARK(BM_XcopyAgainstCpInMemory)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
