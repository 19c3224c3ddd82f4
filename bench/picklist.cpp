// What one key in a full file list costs on the terminal: the bytes the
// terminal backend's frame encoder writes for a Down key (the bar moving
// inside the window, and the window scrolling) and for a PgDn, against the
// number of screen cells that changed, and the time from the key arriving
// to its frame being encoded (median).
//
// The list is the file selector's: 255 entries, 17 lines of 53 columns at
// row 2, column 10. Keys that only bring the list back to its starting
// position between measured keys are not counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/host/terminal.h"
#include "platform/pc/machine.h"
#include "util/filelist.h"

namespace crv {
namespace {

using Steady = std::chrono::steady_clock;

// A backend that plays keys chosen by the benchmark and encodes every frame
// as the terminal backend would, measuring each measured key's frame.
class FrameCounter : public Backend {
 public:
  // next(measured) gives the next key and says whether it is measured.
  explicit FrameCounter(std::function<Key(bool& measured)> next) : next_(std::move(next)) {}

  void present(Machine& m) override {
    std::string out =
        encoder_.encode(m.screen, m.console.row(), m.console.col(), m.console.cursorVisible());
    if (pending_) {
      auto took = std::chrono::duration<double, std::micro>(Steady::now() - keyAt_).count();
      samples.push_back(took);
      bytes += out.size();
      cells += changedCells(m.screen);
      ++keys;
      pending_ = false;
    }
    last_ = m.screen;
  }
  void pump(Machine&) override {}
  bool wait(Machine& m, int64_t, int) override {
    bool measured = false;
    Key k = next_(measured);
    m.keyboard.push(k);
    pending_ = measured;
    keyAt_ = Steady::now();
    return false;
  }

  std::vector<double> samples;
  uint64_t bytes = 0, cells = 0, keys = 0;

 private:
  uint64_t changedCells(const Screen& s) const {
    if (last_.cellCount() != s.cellCount()) return static_cast<uint64_t>(s.cellCount());
    uint64_t n = 0;
    for (int i = 0; i < s.cellCount(); ++i) n += !(s.cell(i) == last_.cell(i));
    return n;
  }

  std::function<Key(bool&)> next_;
  FrameEncoder encoder_;
  Screen last_;
  bool pending_ = false;
  Steady::time_point keyAt_;
};

DirTable fullTable() {
  DirTable t = makeDirTable(255);
  for (int i = 1; i <= 255; ++i) {
    std::string name = "FILE" + std::to_string(1000 + i).substr(1) + ".TXT";
    name.resize(12, ' ');
    t[static_cast<size_t>(i)] = {name, " 1-05-1992", " 9:05:32pm", " " + std::to_string(i * 97),
                                 "_____A"};
  }
  return t;
}

// Runs the file selector's list with keys from a plan: each entry of
// `cycle` is a key and whether it is measured; the cycle repeats until the
// benchmark has enough iterations, then Enter ends the list.
void runList(benchmark::State& state, const std::vector<std::pair<Key, bool>>& cycle) {
  ManualClock clock;
  size_t at = 0;
  bool done = false;
  FrameCounter backend([&](bool& measured) -> Key {
    if (done) return "\r";
    const auto& [key, counts] = cycle[at];
    at = (at + 1) % cycle.size();
    if (counts && !state.KeepRunning()) {
      done = true;
      return "\r";
    }
    measured = counts;
    return key;
  });
  Machine m(backend, clock);
  m.screen.fill(Cell{' ', makeAttr(14, 1)});
  DirTable table = fullTable();
  int selected = 0;
  std::string tags = "Y";
  FILELIST(2, 10, 14, 14, 1, 2, 3, 17, table, selected, tags);

  std::vector<double>& s = backend.samples;
  if (s.empty()) return;
  std::nth_element(s.begin(), s.begin() + static_cast<long>(s.size() / 2), s.end());
  double keys = static_cast<double>(backend.keys);
  state.counters["bytes_per_key"] = static_cast<double>(backend.bytes) / keys;
  state.counters["cells_changed_per_key"] = static_cast<double>(backend.cells) / keys;
  state.counters["bytes_per_changed_cell"] =
      static_cast<double>(backend.bytes) /
      static_cast<double>(std::max<uint64_t>(1, backend.cells));
  state.counters["median_key_to_frame_us"] = s[s.size() / 2];
}

std::vector<std::pair<Key, bool>> repeat(int scan, int times, bool measured) {
  return std::vector<std::pair<Key, bool>>(static_cast<size_t>(times), {keys::ext(scan), measured});
}

std::vector<std::pair<Key, bool>> join(std::vector<std::vector<std::pair<Key, bool>>> parts) {
  std::vector<std::pair<Key, bool>> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Down inside the window: 16 moves of the bar, then Home.
void BM_DownInsideWindow(benchmark::State& state) {
  runList(state, join({repeat(keys::kDown, 16, true), repeat(keys::kHome, 1, false)}));
}

// Down at the window's last line: the window scrolls by one line each time.
void BM_DownScrolling(benchmark::State& state) {
  runList(state, join({repeat(keys::kDown, 16, false), repeat(keys::kDown, 238, true),
                       repeat(keys::kHome, 1, false)}));
}

// PgDn through the list, a page at a time, then Home.
void BM_PgDn(benchmark::State& state) {
  runList(state, join({repeat(keys::kPgDn, 14, true), repeat(keys::kHome, 1, false)}));
}

BENCHMARK(BM_DownInsideWindow);
BENCHMARK(BM_DownScrolling);
BENCHMARK(BM_PgDn);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
