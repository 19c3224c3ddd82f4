// The shell's commands on big work, each run through its own routine (the
// one the menu calls, with the answers typed into a headless machine, whose
// clock makes the dialogues' fixed pauses take no time) against the host
// tool that does the same work, side by side in each iteration. The counter
// "ratio" is the command's time over the peer's: below 1 is faster.
//
//   Move Directory    MOVEDIR of a flat directory     cp -r, then rm -r
//   Copy File(s)      COPYFILE of one big file        cp
//   Compare Files     COMPARE of two big files        cmp -l
//   File Search       CRVSH for one late match        grep -c -F
//   the refusal       READDIR of a huge directory     (its time and the memory kept)
//
// Sizes: CRV_BENCH_MB (1024) for the big files, CRV_BENCH_FILES (100000)
// for the huge directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/support.h"
#include "commands/dirops/dirops.h"
#include "commands/fileops/crvsh.h"
#include "commands/fileops/filecmds.h"
#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "shell/crv10.h"
#include "tests/commands/browse/rig.h"
#include "tests/support/fixture.h"
#include "util/readdir.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds;

using bench::envSize;

// Bytes that differ from block to block, so that no file system or cache
// can take a shortcut on them.
void fill(std::vector<char>& block, uint32_t seed) {
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : block) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
}

void writeFile(const std::string& path, const std::vector<char>& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
    std::abort();
  ::close(fd);
}

// A big file written in 1 MiB blocks; edit may change each block before it
// goes out (its index given).
void bigFile(const std::string& path, size_t mib,
             const std::function<void(std::vector<char>&, size_t)>& edit = {}) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<char> block(1 << 20);
  fill(block, 7);
  for (size_t i = 0; i < mib; ++i) {
    block[i % block.size()] ^= 1;
    std::vector<char> out = block;
    if (edit) edit(out, i);
    if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::abort();
  }
  ::close(fd);
}

// A command run in a world of its own: C: and D: over temporary directories,
// and the screen as it was at the command's last wait.
struct World {
  test::Rig r{"CD"};
  test::TestDrives& d = r.drives;
  World() { CRV10START(); }
  // Run a command with the keys typed; the restart some commands end with
  // (File Search) and a script that runs dry at a last key are its end.
  void run(const std::string& keys, const std::function<void()>& command) {
    r.backend.keys(keys);
    try {
      command();
    } catch (const Restart&) {
    } catch (const ScriptExhausted&) {
    }
  }
};

// Rounds of ours and the peer's, in the alternating order of the shared
// helper, each side starting with the dirty pages of the one before written
// out so that neither pays for the other. One round of both goes first,
// untimed, so that the timed ones all start from a warm page cache with the
// big files' first write-back behind them. CRV_BENCH_TRACE=1 prints each
// round's two times.
template <typename Prepare, typename Ours, typename Peer>
void rounds(benchmark::State& state, Prepare prepare, Ours ours, Peer peer) {
  double mine = 0, theirs = 0;
  prepare();
  ours();
  peer();
  auto timed = [](const std::function<void()>& work) {
    return [work] {
      ::sync();
      auto a = Clock::now();
      work();
      return seconds(a, Clock::now());
    };
  };
  for (auto _ : state) {
    prepare();
    const auto [o, p] = bench::sideBySide(state, timed(ours), timed(peer));
    if (std::getenv("CRV_BENCH_TRACE")) std::fprintf(stderr, "ours %.3f peer %.3f\n", o, p);
    mine += o;
    theirs += p;
    state.SetIterationTime(o);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["ours_s"] = mine / n;
  state.counters["peer_s"] = theirs / n;
  state.counters["ratio"] = mine / theirs;
}

// ---- Move Directory: n files of 4 KiB from C:\OLD into C:\NEW, against
// cp -r of the same files and rm -r of the originals.
void BM_MoveDirectory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Arg 1: long host names, which have aliases (and some meet on one).
  const bool longNames = state.range(1) != 0;
  World w;
  const std::string old = w.d.host('C', "OLD"), peerOld = w.d.host('C', "PEEROLD");
  std::vector<char> data(4096);
  auto populate = [&](const std::string& dir) {
    fs::create_directories(dir);
    char name[32];
    for (int i = 0; i < n; ++i) {
      fill(data, static_cast<uint32_t>(i));
      std::snprintf(name, sizeof name, longNames ? "/report-%05d.data" : "/F%07d.DAT", i);
      writeFile(dir + name, data);
    }
  };
  bool whole = true;
  rounds(
      state,
      [&] {
        fs::remove_all(w.d.host('C', "NEW"));
        fs::remove_all(w.d.host('C', "PEERNEW"));
        fs::create_directories(w.d.host('C', "NEW"));
        populate(old);
        populate(peerOld);
      },
      [&] { w.run("C:\\OLD\rC:\\NEW\r", MOVEDIR); },
      [&] {
        bench::runHost({"cp", "-r", peerOld, w.d.host('C', "PEERNEW")});
        bench::runHost({"rm", "-r", peerOld});
      });
  auto count = [](const std::string& dir) {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator{});
  };
  whole = count(w.d.host('C', "NEW")) == n && count(old) == 0;
  if (!whole) state.SkipWithError("the move was not complete");
  state.counters["files"] = n;
}
BENCHMARK(BM_MoveDirectory)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- Copy File(s): one big file, new target, against cp.
void BM_CopyFiles(benchmark::State& state) {
  const size_t mib = envSize("CRV_BENCH_MB", 1024);
  World w;
  fs::create_directories(w.d.host('C', "SRC"));
  fs::create_directories(w.d.host('D', "DST"));
  const std::string src = w.d.host('C', "SRC/BIG.DAT");
  bigFile(src, mib);
  rounds(
      state,
      [&] {
        fs::remove(w.d.host('D', "DST/BIG.DAT"));
        fs::remove(w.d.host('D', "CP.DAT"));
      },
      // The selector: the directory, Space tags the one file, Enter; then
      // the destination.
      [&] { w.run("C:\\SRC\r \rD:\\DST\r", COPYFILE); },
      [&] {
        bench::runHost({"cp", src, w.d.host('D', "CP.DAT")});
      });
  if (fs::file_size(w.d.host('D', "DST/BIG.DAT")) != mib << 20)
    state.SkipWithError("the copy is incomplete");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (mib << 20)));
}
BENCHMARK(BM_CopyFiles)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// ---- Compare Files: two big files that differ in one byte (arg 0) or in
// 1% of their bytes (arg 1), against cmp -l writing its list to a file.
void BM_CompareFiles(benchmark::State& state) {
  const size_t mib = envSize("CRV_BENCH_MB", 1024);
  const bool many = state.range(0) != 0;
  World w;
  const std::string a = w.d.host('C', "A.DAT"), b = w.d.host('C', "B.DAT");
  bigFile(a, mib);
  bigFile(b, mib, [&](std::vector<char>& block, size_t i) {
    if (many) {
      for (size_t k = i % 100; k < block.size(); k += 100) block[k] ^= 0x5A;
    } else if (i == mib / 2) {
      block[12345] ^= 1;
    }
  });
  const std::string peerOut = w.d.host('C', "CMP.OUT");
  rounds(
      state, [] {}, [&] { w.run("a.dat\rb.dat\rdiff.out\r", COMPARE); },
      [&] {
        std::string line = "cmp -l " + a + " " + b + " > " + peerOut;
        bench::runHost({"sh", "-c", line});
      });
  if (!fs::exists(w.d.host('C', "DIFF.OUT"))) state.SkipWithError("no difference file");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (mib << 20)));
}
BENCHMARK(BM_CompareFiles)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// ---- File Search: one match near the end of a big file, against grep -c -F.
void BM_FileSearch(benchmark::State& state) {
  const size_t mib = envSize("CRV_BENCH_MB", 1024);
  World w;
  const std::string path = w.d.host('C', "BIG.DAT");
  const std::string needle = "Corvelle needle 42";
  bigFile(path, mib, [&](std::vector<char>& block, size_t i) {
    // No newline bytes, so that grep's lines do not help it either, and the
    // needle once, in the last MiB.
    for (char& c : block)
      if (c == '\n') c = ' ';
    if (i + 1 == mib) std::copy(needle.begin(), needle.end(), block.begin() + 1000);
  });
  rounds(
      state, [] {}, [&] { w.run("big.dat\r" + needle + "\r ", CRVSH); },
      [&] {
        bench::runHost({"grep", "-c", "-F", needle, path}, true);
      });
  if (w.r.seen(4).find("Pattern found at byte number:") == std::string::npos)
    state.SkipWithError("the match was not reported");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (mib << 20)));
}
BENCHMARK(BM_FileSearch)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// ---- A directory too big to show: READDIR with the directory listing's
// table and filter, as the selector calls it before its "over 255 entries"
// refusal; and the heap the drive layer keeps after listing several such
// directories (the listing cache's bound).
void BM_HugeDirectory(benchmark::State& state) {
  const int n = static_cast<int>(envSize("CRV_BENCH_FILES", 100000));
  World w;
  const int dirs = 4;
  char name[64];
  for (int k = 0; k < dirs; ++k) {
    std::string dir = w.d.host('C', "BIG" + std::to_string(k));
    fs::create_directories(dir);
    for (int i = 0; i < n; ++i) {
      std::snprintf(name, sizeof name, "/report-%06d.data", i);
      ::close(::open((dir + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
  }
  DirTable table = makeDirTable(255);
  int count = 0;
  auto heap = [] {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  size_t heapBefore = heap(), heapAfter = heapBefore;
  for (auto _ : state) {
    w.d.dos->dropCaches();
    std::string spec = "C:\\BIG0\\*.*";
    auto a = Clock::now();
    READDIR(spec, table, "RHSAN", count);
    state.SetIterationTime(seconds(a, Clock::now()));
  }
  if (count <= 255) state.SkipWithError("the directory counted as small");
  for (int k = 0; k < dirs; ++k) {
    std::string spec = "C:\\BIG" + std::to_string(k) + "\\*.*";
    READDIR(spec, table, "RHSAN", count);
    heapAfter = heap();
    state.counters["heap_MB_after_" + std::to_string(k + 1)] =
        static_cast<double>(heapAfter - std::min(heapAfter, heapBefore)) / 1e6;
  }
  state.counters["entries"] = n;
}
BENCHMARK(BM_HugeDirectory)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crv

BENCHMARK_MAIN();
