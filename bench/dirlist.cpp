// DIR /S, an internal command of the command interpreter, as a whole
// program against the host tool a user would pick instead, side by side in
// every iteration; the counter "ratio" is our time over the peer's:
//
//   DIR C:\BIG /S > D:\DIR.TXT   of 100,000 files in 1,000 directories   ls -lR > file
//
// The interpreter runs inside the programs that start it, so this program
// is its own subject as well: started as "bench_dirlist --line LINE" it runs
// that one command line against the drives of the settings
// (CORVELLE_DRIVES) and ends, as a program that runs one line does.
// CRV_BENCH_WALK_DIRS (1000) and CRV_BENCH_WALK_FILES (100 a directory)
// size the tree.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support.h"
#include "platform/dos/dos.h"
#include "platform/host/headless.h"
#include "platform/host/settings.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command.h"

namespace {

namespace fs = std::filesystem;
using crv::bench::Clock;
using crv::bench::seconds;

using crv::bench::envSize;

// One command line against the drives of the settings, on a headless
// screen: what it prints goes where its redirection sends it.
int runLine(const char* line) {
  crv::ManualClock clock;
  crv::HeadlessBackend backend(clock);
  crv::Machine m(backend, clock);
  std::unique_ptr<crv::Dos> dos = crv::makeDos(crv::loadSettings());
  m.dos = dos.get();
  return crv::runCommand(line);
}

// Drives C: and D: in a directory of their own under the temporary
// directory; the tree to list is C:\BIG.
struct Tree : crv::bench::TwoDrives {
  Tree() : TwoDrives("crv-bench-dir") {}
  void fill(size_t dirs, size_t files) {
    for (size_t d = 0; d < dirs; ++d) {
      const fs::path dir = base / "c/big" / ("d" + std::to_string(d));
      fs::create_directories(dir);
      for (size_t f = 0; f < files; ++f) {
        int fd = ::open((dir / ("file" + std::to_string(f) + ".dat")).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "0123456789", f % 10) != static_cast<ssize_t>(f % 10))
          std::abort();
        ::close(fd);
      }
    }
  }
};

void BM_DirSAgainstLsLR(benchmark::State& state) {
  Tree t;
  t.fill(envSize("CRV_BENCH_WALK_DIRS", 1000), envSize("CRV_BENCH_WALK_FILES", 100));
  const std::vector<std::string> peer = {"ls", "-lR", (t.base / "c/big").string()};
  const std::string peerOut = (t.base / "d/ls.txt").string();
  // This very program, running the one line.
  const std::vector<std::string> self = {fs::read_symlink("/proc/self/exe").string(), "--line",
                                         "DIR C:\\BIG /S > D:\\DIR.TXT"};
  auto timed = [](const std::vector<std::string>& args, const std::string& out) {
    return [args, out] {
      auto t0 = Clock::now();
      crv::bench::runHostInto(args, out.c_str());
      return seconds(t0, Clock::now());
    };
  };
  crv::bench::runHostInto(self, "/dev/null");  // warm the page cache
  crv::bench::runHostInto(peer, peerOut.c_str());
  crv::bench::timeAgainst(state, timed(self, "/dev/null"), timed(peer, peerOut));
  std::error_code ec;
  state.counters["out_bytes"] = static_cast<double>(fs::file_size(t.base / "d/DIR.TXT", ec));
}
BENCHMARK(BM_DirSAgainstLsLR)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--line") == 0) return runLine(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
