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
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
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

size_t envSize(const char* name, size_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? static_cast<size_t>(std::atoll(v)) : fallback;
}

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
struct Tree {
  fs::path base;
  Tree() {
    std::string tmpl = (fs::temp_directory_path() / "crv-bench-dir-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    base = tmpl;
    for (const char* d : {"c", "d", "state", "xdg"}) fs::create_directories(base / d);
    ::setenv("CORVELLE_DRIVES",
             ("C=" + (base / "c").string() + ";D=" + (base / "d").string()).c_str(), 1);
    ::setenv("CORVELLE_STATE", (base / "state").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "xdg").c_str(), 1);
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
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

// A program run to its end, its standard output into a file (made afresh).
void runInto(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&fa);
}

void BM_DirSAgainstLsLR(benchmark::State& state) {
  Tree t;
  t.fill(envSize("CRV_BENCH_WALK_DIRS", 1000), envSize("CRV_BENCH_WALK_FILES", 100));
  const std::vector<std::string> peer = {"ls", "-lR", (t.base / "c/big").string()};
  const std::string peerOut = (t.base / "d/ls.txt").string();
  // This very program, running the one line.
  const std::vector<std::string> self = {fs::read_symlink("/proc/self/exe").string(), "--line",
                                         "DIR C:\\BIG /S > D:\\DIR.TXT"};
  auto timed = [&](const std::vector<std::string>& args, const std::string& out) {
    return [&, args, out] {
      auto t0 = Clock::now();
      runInto(args, out);
      return seconds(t0, Clock::now());
    };
  };
  runInto(self, "");  // warm the page cache
  runInto(peer, peerOut);
  double totalOurs = 0, totalPeer = 0;
  for (auto _ : state) {
    const auto [o, p] = crv::bench::sideBySide(state, timed(self, ""), timed(peer, peerOut));
    totalOurs += o;
    totalPeer += p;
    state.SetIterationTime(o);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_s"] = totalOurs / n;
  state.counters["peer_s"] = totalPeer / n;
  state.counters["ratio"] = totalOurs / totalPeer;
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
