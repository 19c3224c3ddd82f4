// FIND, FC and SORT on inputs larger than the memory they are given: run as
// programs under an address-space limit (ulimit -v), each must give the
// answer it gives on a small file. And SORT's order, byte for byte, against
// the order DOS's SORT has always had (a stable sort on the upper-case text).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prompt/command.h"
#include "tests/support/fixture.h"

extern char** environ;

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::TestDrives;
using test::TestMachine;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAsan = true;
#else
constexpr bool kAsan = false;
#endif
#else
constexpr bool kAsan = false;
#endif

// A world of one drive C: over a temporary directory.
struct World {
  TestMachine t;
  TestDrives d{t};
  World() {
    ::setenv("CORVELLE_DRIVES", ("C=" + d.root('C')).c_str(), 1);
    ::setenv("CORVELLE_STATE", (d.base + "/state").c_str(), 1);
  }
  ~World() {
    ::unsetenv("CORVELLE_DRIVES");
    ::unsetenv("CORVELLE_STATE");
  }
  // The program's standard output (a command line of the host's shell),
  // run in directory `dir` of C: with at
  // most `kib` of address space (none under AddressSanitizer, whose shadow
  // memory needs terabytes of it).
  std::string run(const std::string& dir, const std::string& line, long kib) {
    const std::string out = d.base + "/out.txt";
    std::string script = "cd '" + d.host('C', dir) + "' && ";
    if (!kAsan) script += "ulimit -v " + std::to_string(kib) + " && ";
    script += "exec " + std::string(CRV_BIN_DIR) + "/" + line + " > '" + out + "'";
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(out, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

void noteAsan() {
  if (kAsan)
    std::printf(
        "note: under AddressSanitizer the address space is not limited (its shadow "
        "memory needs more); the answers are still compared\n");
}

// Lines of text, some with the needle, CR LF and LF line ends mixed.
std::string textLines(size_t count, uint32_t seed) {
  static const char* words[] = {"alpha", "Beta",   "gamma", "DELTA", "needle",
                                "zeta",  "theta9", "kappa", "lambda"};
  std::string s;
  uint32_t x = seed;
  for (size_t i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    const int n = 2 + static_cast<int>((x >> 16) % 6);
    for (int w = 0; w < n; ++w) {
      x = x * 1103515245u + 12345u;
      if (w) s += ' ';
      s += words[(x >> 16) % 9];
    }
    s += (i % 3 ? "\r\n" : "\n");
  }
  return s;
}

void writeRepeated(const std::string& path, const std::string& piece, size_t times,
                   const std::string& tail = {}) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream f(path, std::ios::binary);
  for (size_t i = 0; i < times; ++i) f << piece;
  f << tail;
}

constexpr long kLimitKiB = 64 * 1024;  // FIND and FC: 64 MiB on any size

TEST(Streaming, FindCountsAFileBiggerThanItsMemory) {
  noteAsan();
  World w;
  const std::string piece = textLines(20000, 1);
  w.d.put('C', "SMALL/T.TXT", piece);
  const size_t times = (96u << 20) / piece.size() + 1;
  writeRepeated(w.d.host('C', "BIG/T.TXT"), piece, times);
  for (const char* sw : {"/c", "/c /i", "/c /v"}) {
    const std::string line = std::string("find ") + sw + " '\"needle\"' t.txt";
    const std::string small = w.run("SMALL", line, kLimitKiB), big = w.run("BIG", line, kLimitKiB);
    ASSERT_NE(small.rfind(": "), std::string::npos) << small;
    const size_t n = std::stoul(small.substr(small.rfind(": ") + 2));
    ASSERT_GT(n, 0u) << small;
    EXPECT_EQ(big, "\r\n---------- T.TXT: " + std::to_string(n * times) + "\r\n") << sw;
  }
  // The lines shown, with their numbers, from the end of the big file.
  writeRepeated(w.d.host('C', "BIG/T.TXT"), piece, times, "last needle\r\n");
  const std::string big = w.run("BIG", "find /n '\"last needle\"' t.txt", kLimitKiB);
  EXPECT_EQ(big,
            "\r\n---------- T.TXT\r\n[" + std::to_string(20000 * times + 1) + "]last needle\r\n");
}

TEST(Streaming, FcComparesFilesBiggerThanItsMemory) {
  noteAsan();
  World w;
  // The same difference after a long common start: the same report.
  const std::string a = "start\r\none\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
  const std::string b = "start\r\none\r\n2\r\nthree\r\nfour\r\nfive\r\n";
  w.d.put('C', "SMALL/A.TXT", a);
  w.d.put('C', "SMALL/B.TXT", b);
  const std::string common = textLines(50000, 2);
  const size_t times = (80u << 20) / common.size() + 1;
  writeRepeated(w.d.host('C', "BIG/A.TXT"), common, times, a);
  writeRepeated(w.d.host('C', "BIG/B.TXT"), common, times, b);
  const std::string small = w.run("SMALL", "fc a.txt b.txt", kLimitKiB);
  EXPECT_NE(small.find("***** B.TXT\r\none\r\n2\r\nthree\r\n*****"), std::string::npos) << small;
  EXPECT_EQ(w.run("BIG", "fc a.txt b.txt", kLimitKiB), small);
  // /B: the offsets of the bytes that differ, far into the files.
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  writeRepeated(w.d.host('C', "BIG/A.BIN"), bytes, 80);
  std::string other = bytes;
  other[12345] ^= 0x20;
  std::ofstream f(w.d.host('C', "BIG/B.BIN"), std::ios::binary);
  for (int i = 0; i < 80; ++i) f << (i == 77 ? other : bytes);
  f << "more";
  f.close();
  char want[64];
  std::snprintf(want, sizeof want, "%08X: %02X %02X\r\n", 77 * (1 << 20) + 12345,
                static_cast<unsigned char>(bytes[12345]), static_cast<unsigned char>(other[12345]));
  EXPECT_EQ(w.run("BIG", "fc /b a.bin b.bin", kLimitKiB),
            "Comparing files A.BIN and B.BIN\r\n" + std::string(want) +
                "FC: B.BIN longer than A.BIN\r\n\r\n");
}

// DOS's order as SORT has always made it: the whole input in memory, a
// stable sort on the upper-case text from the column on.
std::string referenceSort(const std::string& data, size_t column, bool reverse) {
  std::vector<std::string> lines;
  std::string_view rest(data);
  if (size_t z = rest.find('\x1a'); z != rest.npos) rest = rest.substr(0, z);
  while (!rest.empty()) {
    size_t e = rest.find('\n');
    std::string_view l = rest.substr(0, e);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.emplace_back(l);
    rest = e == rest.npos ? std::string_view() : rest.substr(e + 1);
  }
  std::vector<std::pair<std::string, size_t>> keys;
  for (const std::string& l : lines) {
    std::string k = l.size() > column ? l.substr(column) : "";
    for (char& c : k)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    keys.emplace_back(std::move(k), keys.size());
  }
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    return reverse ? b.first < a.first : a.first < b.first;
  });
  std::string out;
  for (const auto& k : keys) out += lines[k.second] + "\r\n";
  return out;
}

TEST(Streaming, SortMergesRunsOfAFileBiggerThanItsMemory) {
  noteAsan();
  World w;
  // Many lines equal but for case, so that the merge must keep their order.
  std::string data;
  uint32_t x = 5;
  while (data.size() < (105u << 20)) {
    x = x * 1103515245u + 12345u;
    std::string l = "key" + std::to_string((x >> 16) % 5000) + "-";
    for (int k = 0; k < 3; ++k) l += (x >> (20 + k)) & 1 ? 'A' : 'a';
    data += l + " #" + std::to_string(data.size()) + "\n";
  }
  w.d.put('C', "BIG/S.TXT", data);
  EXPECT_TRUE(w.run("BIG", "sort /r /+4 s.txt", 100 * 1024) == referenceSort(data, 3, true));
}

struct SortCase {
  const char* data;
  const char* switches;
  size_t column;
  bool reverse;
};

class SortOrder : public testing::TestWithParam<SortCase> {};

TEST_P(SortOrder, IsTheOldOrderByteForByte) {
  World w;
  const SortCase& c = GetParam();
  const std::string data(c.data, std::char_traits<char>::length(c.data));
  w.d.put('C', "IN.TXT", data);
  runCommand(std::string("sort ") + c.switches + " in.txt > out.txt");
  EXPECT_EQ(w.d.get('C', "OUT.TXT"), referenceSort(data, c.column, c.reverse));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SortOrder,
    testing::Values(
        // Equal but for case: input order, also reversed.
        SortCase{"b\r\nB\r\na\r\nA\r\nb\r\n", "", 0, false},
        SortCase{"b\r\nB\r\na\r\nA\r\nb\r\n", "/r", 0, true},
        // The bytes between the upper and lower case letters, and above 127.
        SortCase{"_x\r\nZ\r\n[\r\na\r\n\x82t\r\n\x9a\r\n`\r\n~\r\n", "", 0, false},
        // Keys alike in their first eight bytes; one the start of another.
        SortCase{"abcdefghZ\nABCDEFGHa\nabcdefgh\nabcdefg\nABCDEFGH\n", "", 0, false},
        // Columns past the end of short lines, empty lines, tabs and spaces.
        SortCase{"xx\n\nx\n  b\n\tb\nyyB\nzzA\n", "/+3", 2, false},
        SortCase{"xx\n\nx\n  b\n\tb\nyyB\nzzA\n", "/+3 /r", 2, true},
        // A last line without a line end, a CR alone, the end at Ctrl-Z.
        SortCase{"m\r\nk\rz\r\nc\x1a"
                 "after",
                 "", 0, false},
        SortCase{"", "", 0, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace crv
