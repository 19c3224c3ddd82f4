// What the benchmarks share: seconds between two readings of the steady
// clock, a host program run to its end (the peer in a side-by-side timing),
// and the shell started at its desktop in a world of its own.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

extern char** environ;

namespace crv::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Run a program found on PATH with these arguments (argv[0] first) and wait
// for it; with quiet, its standard output goes to /dev/null.
inline void runHost(const std::vector<std::string>& args, bool quiet = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (quiet) posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&fa);
}

// CPU time of another process (all its threads), in nanoseconds; -1 when
// it cannot be read.
inline int64_t cpuNs(pid_t pid) {
  clockid_t id;
  timespec ts{};
  if (clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &ts) != 0) return -1;
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

inline int64_t monoNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// Our side and the peer's timed in one iteration, in an order that
// alternates with the iterations so that neither always runs second;
// seconds, ours first.
inline std::pair<double, double> sideBySide(const benchmark::State& state,
                                            const std::function<double()>& ours,
                                            const std::function<double()>& peer) {
  if (state.iterations() % 2) {
    const double p = peer();
    return {ours(), p};
  }
  const double o = ours();
  return {o, peer()};
}

// crv10 in a world of its own.
struct Shell {
  test::DesktopWorld world;
  test::PtyProgram p{"crv10", world.options()};
  // Wait for the desktop; false, with the benchmark skipped, when it did not
  // appear.
  bool start(benchmark::State& state) {
    if (p.waitFor([&] { return test::desktopShown(p); }, 10000)) return true;
    state.SkipWithError("the desktop did not appear");
    return false;
  }
};

}  // namespace crv::bench
