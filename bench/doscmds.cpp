// Our DOS's streaming commands as whole programs against the host tools a
// user would pick instead, side by side in each iteration (the order
// alternating); the counter "ratio" is ours over the peer's.
//
//   FIND /C "x" of a text           grep -c -F x
//   FC /B, 10 bytes differ          cmp -l
//   FC, 10 lines changed            diff
//   SORT of 1M lines                LC_ALL=C sort -f -s --parallel=1
//   start-up: find --version        ls --version
//
// Sizes: CRV_BENCH_FIND_MB (1024) for FIND's text, CRV_BENCH_FC_MB (100)
// for FC's files.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support.h"

namespace {

namespace fs = std::filesystem;
using crv::bench::Clock;
using crv::bench::seconds;

using crv::bench::envSize;

// A drive C: over a temporary directory, the programs' working directory.
struct Drive : crv::bench::TempDir {
  Drive() : TempDir("crv-bench-doscmds") {
    fs::create_directories(base / "state");
    ::setenv("CORVELLE_DRIVES", ("C=" + base.string()).c_str(), 1);
    ::setenv("CORVELLE_STATE", (base / "state").c_str(), 1);
    if (::chdir(base.c_str()) != 0) std::abort();
  }
  std::string at(const char* name) const { return (base / name).string(); }
};

// Lines of words, about 40 bytes each, x in some of them; `changed` lines
// (by number) replaced.
void textFile(const std::string& path, size_t bytes, const std::vector<size_t>& changed = {}) {
  static const char* words[] = {"alpha", "beta",  "Gamma",  "delta",   "epsilon", "zeta",
                                "theta", "KAPPA", "lambda", "omicron", "sigma",   "x"};
  std::ofstream f(path, std::ios::binary);
  std::string line;
  uint32_t r = 1;
  size_t next = 0;
  for (size_t done = 0, n = 0; done < bytes; ++n) {
    line.clear();
    const int count = 3 + static_cast<int>((r >> 16) % 7);
    for (int w = 0; w < count; ++w) {
      r = r * 1103515245u + 12345u;
      if (w) line += ' ';
      line += words[(r >> 16) % 12];
    }
    if (next < changed.size() && changed[next] == n) {
      line = "a changed line " + std::to_string(n);
      ++next;
    }
    line += '\n';
    f << line;
    done += line.size();
  }
}

void binaryFile(const std::string& path, size_t bytes, int flips) {
  std::vector<char> data(bytes);
  uint32_t r = 7;
  for (char& c : data) {
    r = r * 1103515245u + 12345u;
    c = static_cast<char>(r >> 24);
  }
  for (int k = 0; k < flips; ++k) data[static_cast<size_t>(k) * (bytes / 10) + 5] ^= 0x55;
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes));
}

// Both command lines run by the shell with their output into a file: grep
// and cmp stop at the first difference or match when it is /dev/null.
// A start-up is timed without the shell (its own start would be most of
// the time).
void againstPeer(benchmark::State& state, const std::string& ours, const std::string& peer,
                 bool direct = false) {
  auto timed = [direct](const std::string& line) {
    return [line, direct] {
      auto t0 = Clock::now();
      if (direct)
        crv::bench::runHost({line.substr(0, line.find(' ')), line.substr(line.find(' ') + 1)},
                            true);
      else
        crv::bench::runHost({"sh", "-c", "exec " + line + " > out.txt"});
      return seconds(t0, Clock::now());
    };
  };
  timed(ours)();
  timed(peer)();
  crv::bench::timeAgainst(state, timed(ours), timed(peer));
}

const std::string kBin = CRV_BIN_DIR;

void BM_FindCount(benchmark::State& state) {
  Drive d;
  textFile(d.at("BIG.TXT"), envSize("CRV_BENCH_FIND_MB", 1024) << 20);
  againstPeer(state, kBin + "/find /c '\"x\"' big.txt", "grep -c -F x BIG.TXT");
}
BENCHMARK(BM_FindCount)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FcBinary(benchmark::State& state) {
  Drive d;
  const size_t bytes = envSize("CRV_BENCH_FC_MB", 100) << 20;
  binaryFile(d.at("A.BIN"), bytes, 0);
  binaryFile(d.at("B.BIN"), bytes, 10);
  againstPeer(state, kBin + "/fc /b a.bin b.bin", "cmp -l A.BIN B.BIN");
}
BENCHMARK(BM_FcBinary)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_FcText(benchmark::State& state) {
  Drive d;
  const size_t bytes = envSize("CRV_BENCH_FC_MB", 100) << 20;
  std::vector<size_t> changed;
  for (size_t k = 0; k < 10; ++k) changed.push_back(7 + k * 250000);
  textFile(d.at("A.TXT"), bytes);
  textFile(d.at("B.TXT"), bytes, changed);
  againstPeer(state, kBin + "/fc a.txt b.txt", "diff A.TXT B.TXT");
}
BENCHMARK(BM_FcText)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
  Drive d;
  textFile(d.at("S.TXT"), 1'000'000 * 40);
  againstPeer(state, kBin + "/sort s.txt", "env LC_ALL=C sort -f -s --parallel=1 S.TXT");
}
BENCHMARK(BM_Sort)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State& state) {
  Drive d;
  againstPeer(state, kBin + "/find --version", "ls --version", true);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
