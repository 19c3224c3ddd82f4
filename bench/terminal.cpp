// The terminal layer's costs: CPU used by an idle shell with its clock
// running, bytes written for one clock tick, and the frame encoder and input
// parser on their own.
#include "platform/host/terminal.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

#include "bench/support.h"
#include "platform/host/terminput.h"
#include "tests/support/pty_harness.h"

namespace {

using crv::bench::cpuNs;
using crv::bench::monoNs;
using crv::bench::Shell;

// The shell sits at its desktop for ten seconds with the clock ticking; the
// share of one core it used (the target is at most 0.05 %).
void BM_IdleShellCpu(benchmark::State& state) {
  for (auto _ : state) {
    Shell shell;
    if (!shell.start(state)) return;
    crv::test::PtyProgram& p = shell.p;
    p.drain(500);  // past start-up
    const int64_t cpu0 = cpuNs(p.pid()), t0 = monoNs();
    const uint64_t bytes0 = p.bytesRead();
    p.drain(static_cast<int>(state.range(0)) * 1000);
    const int64_t cpu1 = cpuNs(p.pid()), t1 = monoNs();
    if (cpu0 < 0 || cpu1 < 0) {
      state.SkipWithError("cannot read the shell's CPU clock");
      return;
    }
    state.counters["cpu_percent_of_core"] = 100.0 * double(cpu1 - cpu0) / double(t1 - t0);
    state.counters["cpu_ms"] = double(cpu1 - cpu0) / 1e6;
    state.counters["bytes_per_second"] = double(p.bytesRead() - bytes0) * 1e9 / double(t1 - t0);
  }
}
BENCHMARK(BM_IdleShellCpu)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// What one clock tick costs on the wire: the bytes the shell writes against
// the cells that changed on the screen.
void BM_BytesPerClockTick(benchmark::State& state) {
  for (auto _ : state) {
    Shell shell;
    if (!shell.start(state)) return;
    crv::test::PtyProgram& p = shell.p;
    constexpr int kTicks = 3;
    std::string line = p.text(2);
    // Start right after a tick so that each measured span holds exactly one.
    p.waitFor([&] { return p.text(2) != line; }, 3000);
    p.drain(100);
    double bytes = 0, cells = 0;
    for (int i = 0; i < kTicks; ++i) {
      std::string before = p.dump();
      line = p.text(2);
      const uint64_t b0 = p.bytesRead();
      if (!p.waitFor([&] { return p.text(2) != line; }, 3000)) {
        state.SkipWithError("the clock did not tick");
        return;
      }
      p.drain(100);
      const std::string after = p.dump();
      bytes += double(p.bytesRead() - b0);
      for (size_t k = 0; k < after.size() && k < before.size(); ++k) cells += after[k] != before[k];
    }
    state.counters["bytes_per_tick"] = bytes / kTicks;
    state.counters["cells_changed_per_tick"] = cells / kTicks;
    state.counters["bytes_per_changed_cell"] = cells > 0 ? bytes / cells : 0;
  }
}
BENCHMARK(BM_BytesPerClockTick)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

crv::Screen busyScreen() {
  crv::Screen s(25);
  for (int i = 0; i < s.cellCount(); ++i) {
    s.cell(i) = crv::Cell{static_cast<uint8_t>(32 + i % 200), static_cast<uint8_t>(i / 80 * 9)};
  }
  return s;
}

void BM_EncodeWholeFrame(benchmark::State& state) {
  const crv::Screen s = busyScreen();
  crv::FrameEncoder enc(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    enc.invalidate();
    bytes = enc.encode(s, 1, 1, false).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeWholeFrame)->Arg(0)->Arg(1);

void BM_EncodeUnchangedFrame(benchmark::State& state) {
  const crv::Screen s = busyScreen();
  crv::FrameEncoder enc;
  enc.encode(s, 1, 1, false);
  for (auto _ : state) benchmark::DoNotOptimize(enc.encode(s, 1, 1, false));
}
BENCHMARK(BM_EncodeUnchangedFrame);

void BM_ParseTypedInput(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += "hello\x1b[A\x1b[1;5D\x1b[<0;10;5M\x1b[<0;10;5m\xc3\xa9\r";
  for (auto _ : state) {
    crv::TermInput in;
    in.feed(bytes);
    benchmark::DoNotOptimize(in.take());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseTypedInput);

}  // namespace

BENCHMARK_MAIN();
