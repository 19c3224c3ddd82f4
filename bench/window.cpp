// The window's idle cost: crv10 --window on a virtual X display (and on a
// Wayland compositor shown in one) and crv10 on a terminal, side by side in
// the same ten seconds with the clock running. The window should use at
// most 1.5 times the terminal's CPU and under 0.2 % of a core. The display
// server's own work is not counted, for either.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench/support.h"
#include "tests/support/xsession.h"

namespace {

using crv::bench::cpuNs;
using crv::bench::monoNs;
using crv::bench::Shell;

// One run: the window (on X, or on a Wayland compositor in an X window)
// and the terminal side by side, the window's CPU and the terminal's.
void idleBesideTerminal(benchmark::State& state, bool wayland) {
  if (!crv::test::XSession::available() || (wayland && !crv::test::XSession::waylandAvailable())) {
    state.SkipWithError("Xvfb, xdotool, import or weston is not installed");
    return;
  }
  for (auto _ : state) {
    crv::test::XSession x;
    Shell shell;
    if (!shell.start(state)) return;
    std::vector<std::string> env = shell.world.options().env;
    const std::string program = std::string(CRV_BIN_DIR) + "/crv10";
    const std::string log = (shell.world.base() / "window.log").string();
    pid_t window = -1;
    if (wayland) {
      if (x.startCompositor().empty()) {
        state.SkipWithError("the compositor did not start");
        return;
      }
      window = x.startOnWayland(program, {"--window"}, env, log);
      shell.p.drain(2000);  // no window of its own to wait for on the X display
    } else {
      window = x.start(program, {"--window"}, env, log);
      if (x.waitWindow("Corvelle").empty()) {
        state.SkipWithError("the window did not appear");
        return;
      }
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

void BM_IdleWindowBesideTerminalCpu(benchmark::State& state) {
  idleBesideTerminal(state, false);
}
// Three runs each, reported as their mean, median and spread: on a shared
// machine one run's ratio of two small figures moves by a third.
BENCHMARK(BM_IdleWindowBesideTerminalCpu)
    ->Arg(10)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_IdleWaylandWindowBesideTerminalCpu(benchmark::State& state) {
  idleBesideTerminal(state, true);
}
BENCHMARK(BM_IdleWaylandWindowBesideTerminalCpu)
    ->Arg(10)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
