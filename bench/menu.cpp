// The shell's menus on a real terminal: how long from a key report reaching
// crv10 to the terminal showing the new frame, and how many bytes a box
// costs to open and close against the number of cells that change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/support.h"
#include "tests/support/pty_harness.h"

namespace crv {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<test::VtCell> snapshot(const test::PtyProgram& p) {
  std::vector<test::VtCell> v;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) v.push_back(p.cell(r, c));
  return v;
}

int changedCells(const std::vector<test::VtCell>& a, const std::vector<test::VtCell>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] == b[i] ? 0 : 1;
  return n;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool fileBoxOpen(const test::PtyProgram& p) {
  // The shadow's last cell is the last one a frame with the box writes.
  return p.cell(2, 2).ch == 0xDA && p.cell(3, 3).attr == 7 && p.cell(14, 21).attr == 8;
}
bool fileBoxClosed(const test::PtyProgram& p) {
  return p.cell(2, 2).ch != 0xDA && p.cell(14, 21).attr == 0x1E && p.cell(1, 2).attr == 112;
}

// Alt+F until the File box is shown; Escape until it is gone again.
void BM_OpenAndCloseFileBox(benchmark::State& state) {
  bench::Shell shell;
  if (!shell.start(state)) return;
  test::PtyProgram& p = shell.p;
  std::vector<double> openUs;
  double openBytes = 0, closeBytes = 0, openCells = 0, closeCells = 0;
  for (auto _ : state) {
    auto before = snapshot(p);
    uint64_t bytes = p.bytesRead();
    auto t0 = Clock::now();
    p.send(
        "\x1b"
        "f");
    if (!p.waitFor([&] { return fileBoxOpen(p); })) state.SkipWithError("box did not open");
    openUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    p.drain(5);
    auto open = snapshot(p);
    openBytes += static_cast<double>(p.bytesRead() - bytes);
    openCells += changedCells(before, open);

    bytes = p.bytesRead();
    p.send("\x1b");  // a lone Escape, read after the terminal's Escape delay
    if (!p.waitFor([&] { return fileBoxClosed(p); })) state.SkipWithError("box did not close");
    p.drain(5);
    closeBytes += static_cast<double>(p.bytesRead() - bytes);
    closeCells += changedCells(open, snapshot(p));
  }
  double n = static_cast<double>(state.iterations());
  state.counters["open_median_us"] = median(openUs);
  state.counters["open_bytes"] = openBytes / n;
  state.counters["open_cells"] = openCells / n;
  state.counters["close_bytes"] = closeBytes / n;
  state.counters["close_cells"] = closeCells / n;
}
BENCHMARK(BM_OpenAndCloseFileBox)->Iterations(100)->Unit(benchmark::kMillisecond);

// Down through the open File box: entries 1-6, 8, 10, then round again.
void BM_MoveInFileBox(benchmark::State& state) {
  bench::Shell shell;
  if (!shell.start(state)) return;
  test::PtyProgram& p = shell.p;
  p.send(
      "\x1b"
      "f");
  if (!p.waitFor([&] { return fileBoxOpen(p); })) {
    state.SkipWithError("box did not open");
    return;
  }
  const int order[] = {1, 2, 3, 4, 5, 6, 8, 10};
  size_t at = 0;
  std::vector<double> moveUs;
  double bytesTotal = 0, cellsTotal = 0;
  for (auto _ : state) {
    int next = order[(at + 1) % std::size(order)];
    auto before = snapshot(p);
    uint64_t bytes = p.bytesRead();
    auto t0 = Clock::now();
    p.send("\x1b[B");
    if (!p.waitFor([&] { return p.cell(2 + next, 3).attr == 7; }))
      state.SkipWithError("highlight did not move");
    moveUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    p.drain(2);
    bytesTotal += static_cast<double>(p.bytesRead() - bytes);
    cellsTotal += changedCells(before, snapshot(p));
    ++at;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["move_median_us"] = median(moveUs);
  state.counters["move_bytes"] = bytesTotal / n;
  state.counters["move_cells"] = cellsTotal / n;
}
BENCHMARK(BM_MoveInFileBox)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
