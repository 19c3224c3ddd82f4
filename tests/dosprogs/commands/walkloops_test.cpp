// Every program of our DOS that walks a directory tree, run through the
// command interpreter on a tree holding a link back up it: each one ends,
// having been round the loop once at most, while two links side by side to
// one directory are both walked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/prompt/command.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestDrives;
using test::TestMachine;
namespace fs = std::filesystem;

const char kF[] = "F.TXT, a file that the test's signatures call infected";
const char kS[] = "S.TXT, another one that the test's signatures call infected";

// How the tree leads back up: A\UP a link to "..", or a chain of two links
// (A\UP to TOP, TOP to the root itself).
enum class Loop { Up, Chain };

// On the drive's root: A\F.TXT, S\S.TXT, and A\L1 and A\L2 both links to
// S; then the loop. Walked from A, the loop takes the walk to the root once
// (its S a third place of S.TXT) and A is not entered again.
void plantTree(const fs::path& root, Loop loop) {
  fs::create_directories(root / "A");
  fs::create_directories(root / "S");
  std::ofstream(root / "A/F.TXT") << kF;
  std::ofstream(root / "S/S.TXT") << kS;
  fs::create_directory_symlink("../S", root / "A/L1");
  fs::create_directory_symlink("../S", root / "A/L2");
  if (loop == Loop::Up) {
    fs::create_directory_symlink("..", root / "A/UP");
  } else {
    fs::create_directory_symlink("../TOP", root / "A/UP");
    fs::create_directory_symlink(".", root / "TOP");
  }
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The files of that name in a host tree, links not followed (a copy holds
// directories, not links).
size_t filesNamed(const fs::path& root, const std::string& name) {
  size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename() == name) ++n;
  return n;
}

struct Walker {
  const char* line;  // E: holds the keys (KEYS.TXT) and the output
  char copiedTo;     // the drive whose host tree is counted; 0: the output
  size_t f, s;       // how many times F.TXT and S.TXT show there
  const char* loop;  // the line that reports the loop skipped; "" for none
};

class Walkers : public testing::TestWithParam<std::tuple<Walker, Loop>> {};

TEST_P(Walkers, GoRoundALoopOnceAtMost) {
  const auto& [w, loop] = GetParam();
  SCOPED_TRACE(std::string(w.line) + (loop == Loop::Up ? ", one link" : ", two links"));
  TestMachine t;
  TestDrives d(t, "ABCDE");
  plantTree(d.root('C'), loop);
  plantTree(d.root('A'), loop);  // a floppy follows links that stay on it
  d.put('E', "KEYS.TXT", "xn");  // DISKCOPY's "Strike any key", then "Copy another? N"
  // Signatures that call F.TXT and S.TXT infected, so that SCAN names each
  // one it scans.
  d.put('E', "db/test.hdb",
        "ce8ba29be8e499feaa4d7f6b2593cebd:54:Corvelle.Test.F\n"
        "655ea2b11209afdddabf516f874823bf:59:Corvelle.Test.S\n");
  const std::string map = "A=" + d.root('A') + ":floppy;B=" + d.root('B') +
                          ":floppy;C=" + d.root('C') + ";D=" + d.root('D') + ";E=" + d.root('E');
  ::setenv("CORVELLE_DRIVES", map.c_str(), 1);
  ::setenv("CORVELLE_STATE", (d.base + "/state").c_str(), 1);
  ::setenv("CORVELLE_SCAN_DB", d.host('E', "db").c_str(), 1);
  runCommand(std::string(w.line) + " > E:\\OUT.TXT");
  for (const char* name : {"CORVELLE_DRIVES", "CORVELLE_STATE", "CORVELLE_SCAN_DB"})
    ::unsetenv(name);
  const std::string out = d.get('E', "OUT.TXT");
  if (w.copiedTo) {
    EXPECT_EQ(filesNamed(d.root(w.copiedTo), "F.TXT"), w.f) << out;
    EXPECT_EQ(filesNamed(d.root(w.copiedTo), "S.TXT"), w.s) << out;
  } else {
    EXPECT_EQ(count(out, "F.TXT"), w.f) << out;
    EXPECT_EQ(count(out, "S.TXT"), w.s) << out;
  }
  if (*w.loop)
    EXPECT_EQ(count(out, w.loop), 1u) << out;
  else
    EXPECT_EQ(count(out, "loop"), 0u) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Walkers,
    testing::Combine(testing::Values(Walker{"xcopy c:\\a d:\\b\\ /s", 'D', 1, 3,
                                            "Directory loop not copied - C:\\A\\UP\\A"},
                                     Walker{"xcopy c:\\a d:\\b\\ /s /e", 'D', 1, 3,
                                            "Directory loop not copied - C:\\A\\UP\\A"},
                                     Walker{"tree c:\\a /f", 0, 1, 3, ""},
                                     Walker{"tree c:\\ /f", 0, 1, 3, ""},
                                     Walker{"attrib c:\\a\\*.txt /s", 0, 1, 3, ""},
                                     Walker{"dir c:\\a\\*.txt /s /b", 0, 1, 3, ""},
                                     Walker{"backup c:\\a\\*.* d: /s < e:\\keys.txt", 0, 1, 3,
                                            "Not backing up directory loop \\A\\UP\\A"},
                                     Walker{"scan c:\\a < e:\\keys.txt", 0, 1, 3,
                                            "  C:\\A\\UP\\A  Directory loop, not scanned"},
                                     // Linked directories are reported, never walked.
                                     Walker{"chkdsk c: /v < e:\\keys.txt", 0, 1, 1, ""},
                                     Walker{"diskcopy a: b: < e:\\keys.txt", 'B', 1, 3,
                                            "A:\\A\\UP  Directory loop, not copied"}),
                     testing::Values(Loop::Up, Loop::Chain)));

}  // namespace
}  // namespace crv
