// The window's idle cost: crv10 --window on a virtual X display and crv10 on
// a terminal, side by side in the same ten seconds with the clock running.
// The window should use at most 1.5 times the terminal's CPU and under 0.2 %
// of a core.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench/support.h"
#include "tests/support/xsession.h"

namespace {

using crv::bench::cpuNs;
using crv::bench::monoNs;
using crv::bench::Shell;

void BM_IdleWindowBesideTerminalCpu(benchmark::State& state) {
  if (!crv::test::XSession::available()) {
    state.SkipWithError("Xvfb, xdotool or import is not installed");
    return;
  }
  for (auto _ : state) {
    crv::test::XSession x;
    Shell shell;
    if (!shell.start(state)) return;
    std::vector<std::string> env = shell.world.options().env;
    const pid_t window = x.start(std::string(CRV_BIN_DIR) + "/crv10", {"--window"}, env,
                                 (shell.world.base() / "window.log").string());
    if (x.waitWindow("crv10").empty()) {
      state.SkipWithError("the window did not appear");
      return;
    }
    shell.p.drain(500);  // both past start-up
    const pid_t terminal = shell.p.pid();
    const int64_t w0 = cpuNs(window), t0 = cpuNs(terminal), m0 = monoNs();
    shell.p.drain(static_cast<int>(state.range(0)) * 1000);  // the terminal's output is read
    const int64_t w1 = cpuNs(window), t1 = cpuNs(terminal), m1 = monoNs();
    if (w0 < 0 || w1 < 0 || t0 < 0 || t1 < 0) {
      state.SkipWithError("cannot read a CPU clock");
      return;
    }
    const double span = double(m1 - m0);
    state.counters["window_cpu_percent_of_core"] = 100.0 * double(w1 - w0) / span;
    state.counters["terminal_cpu_percent_of_core"] = 100.0 * double(t1 - t0) / span;
    state.counters["window_to_terminal"] = double(w1 - w0) / double(std::max<int64_t>(1, t1 - t0));
  }
}
BENCHMARK(BM_IdleWindowBesideTerminalCpu)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
