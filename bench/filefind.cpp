// File Find over a tree of 200,200 entries (200 directories of 1,000 files,
// half of them with long names that need 8.3 aliases), as a whole program in
// a terminal, against `find DIR -iname PATTERN` on the same tree in the same
// iterations. One pattern names one file per directory (a search as users
// make it), the other half of all files. "ratio" is crvff's time over
// find's (at most 1.2 is the aim). crvff also reads each match's size and
// stamp, which find -iname does not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "bench/support.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds;

constexpr int kDirs = 200, kFilesPerDir = 1000;

// The tree, made once for all the benchmarks of the run.
const fs::path& tree() {
  static const fs::path root = [] {
    fs::path r = fs::temp_directory_path() / ("crvff-bench-" + std::to_string(::getpid()));
    char name[64];
    for (int d = 0; d < kDirs; ++d) {
      std::snprintf(name, sizeof name, "c/DIR%03d", d);
      fs::path dir = r / name;
      fs::create_directories(dir);
      for (int f = 0; f < kFilesPerDir; ++f) {
        if (f % 2)
          std::snprintf(name, sizeof name, "/FILE%04d.TXT", f);
        else
          std::snprintf(name, sizeof name, "/Quarterly report %04d.doc", f);
        ::close(::open((dir.string() + name).c_str(), O_CREAT | O_WRONLY, 0644));
      }
    }
    std::atexit([] {
      fs::remove_all(fs::temp_directory_path() / ("crvff-bench-" + std::to_string(::getpid())));
    });
    return r;
  }();
  return root;
}

void findVersusFind(benchmark::State& state, const std::string& dosPattern,
                    const std::string& findPattern, const std::string& expect) {
  const fs::path& root = tree();
  test::PtyProgram::Options options;
  options.env = {"CORVELLE_DRIVES=C=" + (root / "c").string(),
                 "CORVELLE_STATE=" + (root / "state").string()};
  options.args = {dosPattern};
  bench::runHost({"find", (root / "c").string(), "-iname", findPattern}, true);  // warm caches
  double ours = 0, theirs = 0;
  bool found = true;
  for (auto _ : state) {
    auto timeOurs = [&] {
      auto a = Clock::now();
      test::PtyProgram p("crvff", options);
      found = p.waitFor([&] { return p.dump().find(expect) != std::string::npos; }, 60000) && found;
      p.exitStatus(60000);
      return seconds(a, Clock::now());
    };
    auto timeFind = [&] {
      auto a = Clock::now();
      bench::runHost({"find", (root / "c").string(), "-iname", findPattern}, true);
      return seconds(a, Clock::now());
    };
    const auto [o, f] = bench::sideBySide(state, timeOurs, timeFind);
    ours += o;
    theirs += f;
    state.SetIterationTime(o);
  }
  if (!found) state.SkipWithError(("crvff did not report " + expect).c_str());
  state.counters["find_seconds"] = theirs / static_cast<double>(state.iterations());
  state.counters["ratio"] = ours / theirs;
}

void BM_FileFindOneNamePerDirectory(benchmark::State& state) {
  findVersusFind(state, "FILE0041.TXT", "file0041.txt", " 200 file(s) found");
}
BENCHMARK(BM_FileFindOneNamePerDirectory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_FileFindHalfOfAllFiles(benchmark::State& state) {
  findVersusFind(state, "*.DOC", "*.doc", " 100,000 file(s) found");
}
BENCHMARK(BM_FileFindHalfOfAllFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
