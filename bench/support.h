// What the benchmarks share: seconds between two readings of the steady
// clock, a size from the environment, a host program run to its end (the
// peer in a side-by-side timing) and the loop that times the two, drives
// over a temporary directory for our DOS's programs, and the shell started
// at its desktop in a world of its own.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// A size the environment may set (a count, or MiB where the name says so),
// or the fallback when it does not.
inline size_t envSize(const char* name, size_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? static_cast<size_t>(std::atoll(v)) : fallback;
}

// Run a program found on PATH with these arguments (argv[0] first) and wait
// for it; its standard output goes into the file `out` (made afresh) when
// one is named. True when it ran and ended with status 0.
inline bool runHostInto(const std::vector<std::string>& args, const char* out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (out) posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0)
    ::waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&fa);
  return status == 0;
}

// The same; with quiet, its standard output goes to /dev/null.
inline bool runHost(const std::vector<std::string>& args, bool quiet = false) {
  return runHostInto(args, quiet ? "/dev/null" : nullptr);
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

// Ours and the peer timed side by side (sideBySide) in every iteration,
// before run untimed ahead of each pair; the iteration's time is ours. The
// counters: each side's mean seconds, as <oursName>_s and <peerName>_s, and
// "ratio", ours over the peer's.
inline void timeAgainst(benchmark::State& state, const std::function<double()>& ours,
                        const std::function<double()>& peer,
                        const std::function<void()>& before = {},
                        const std::string& oursName = "ours",
                        const std::string& peerName = "peer") {
  double totalOurs = 0, totalPeer = 0;
  for (auto _ : state) {
    if (before) before();
    const auto [o, p] = sideBySide(state, ours, peer);
    totalOurs += o;
    totalPeer += p;
    state.SetIterationTime(o);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters[oursName + "_s"] = totalOurs / n;
  state.counters[peerName + "_s"] = totalPeer / n;
  state.counters["ratio"] = totalOurs / totalPeer;
}

// A directory of its own, named from prefix, under the temporary directory
// unless another is given; removed with all in it at the end.
struct TempDir {
  std::filesystem::path base;
  explicit TempDir(const std::string& prefix,
                   const std::filesystem::path& under = std::filesystem::temp_directory_path()) {
    std::string tmpl = (under / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    base = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// Drives C: and D: over the directories c and d of a temporary directory,
// with the programs' state and data (state, xdg) beside them. Our DOS's
// programs read their drives from the environment, as those the
// interpreter starts do, so this sets it for every program started after.
struct TwoDrives : TempDir {
  explicit TwoDrives(const std::string& prefix,
                     const std::filesystem::path& under = std::filesystem::temp_directory_path())
      : TempDir(prefix, under) {
    for (const char* d : {"c", "d", "state", "xdg"}) std::filesystem::create_directories(base / d);
    ::setenv("CORVELLE_DRIVES",
             ("C=" + (base / "c").string() + ";D=" + (base / "d").string()).c_str(), 1);
    ::setenv("CORVELLE_STATE", (base / "state").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "xdg").c_str(), 1);
  }
};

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
