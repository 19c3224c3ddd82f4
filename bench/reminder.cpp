// What reminders cost the idle desktop: two shells side by side in one run,
// one with "[scheduler] remind = on" and one without, each at its desktop
// with its clock ticking; the CPU each used and the ratio (the target is at
// most 1.1).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support.h"
#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace {

using crv::bench::cpuNs;
using crv::bench::monoNs;

// A desktop whose drives come from a settings file, with a day of
// appointments in the diary.
struct SettingsShell {
  explicit SettingsShell(bool remind) {
    const auto base = world.base();
    std::filesystem::create_directories(base / "cfg" / "corvelle");
    std::ofstream(base / "cfg" / "corvelle" / "corvelle.ini")
        << "[drive C]\npath = " << (base / "c").string()
        << "\n[state]\ndir = " << (base / "state").string()
        << "\n[scheduler]\nremind = " << (remind ? "on" : "off") << "\n";
    std::string record(600, ' ');
    world.put("crv310/data/CRV310.APP", record);
    world.put("crv310/data/CRV310.NDX", "33637,1\r\n");
    crv::test::PtyProgram::Options o;
    o.env = {"XDG_CONFIG_HOME=" + (base / "cfg").string(), "TZ=UTC"};
    p = std::make_unique<crv::test::PtyProgram>("crv10", o);
  }
  crv::test::DesktopWorld world;
  std::unique_ptr<crv::test::PtyProgram> p;
};

void BM_IdleCpuRemindersOnAgainstOff(benchmark::State& state) {
  for (auto _ : state) {
    SettingsShell on(true), off(false);
    for (SettingsShell* s : {&on, &off})
      if (!s->p->waitFor([&] { return crv::test::desktopShown(*s->p); }, 10000)) {
        state.SkipWithError("the desktop did not appear");
        return;
      }
    on.p->drain(500);
    off.p->drain(500);
    const int64_t on0 = cpuNs(on.p->pid()), off0 = cpuNs(off.p->pid()), t0 = monoNs();
    // Both read in turn, so that neither's output waits on the other.
    const int64_t end = t0 + state.range(0) * 1'000'000'000LL;
    while (monoNs() < end) {
      on.p->drain(50);
      off.p->drain(50);
    }
    const int64_t on1 = cpuNs(on.p->pid()), off1 = cpuNs(off.p->pid()), t1 = monoNs();
    if (on0 < 0 || off0 < 0 || on1 < 0 || off1 < 0) {
      state.SkipWithError("cannot read the shells' CPU clocks");
      return;
    }
    const double onMs = double(on1 - on0) / 1e6, offMs = double(off1 - off0) / 1e6;
    state.counters["on_cpu_ms"] = onMs;
    state.counters["off_cpu_ms"] = offMs;
    state.counters["on_percent_of_core"] = 100.0 * double(on1 - on0) / double(t1 - t0);
    state.counters["ratio_on_to_off"] = offMs > 0 ? onMs / offMs : 0;
  }
}
BENCHMARK(BM_IdleCpuRemindersOnAgainstOff)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
