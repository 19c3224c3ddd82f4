// The File menu's copy and move in the real shell on a pseudo-terminal,
// with real files behind drive C:.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "platform/dos/dosnames.h"
#include "tests/support/desktop.h"
#include "tests/support/fixture.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::chooseFromMenu;
using test::openDosPrompt;
using test::PtyProgram;
using test::rowHas;
using test::waitForDesktop;

// Choose the entry, answer the file selector with dir, then, once the list
// is shown, run meanwhile (a change on the disk while the user looks at it)
// and tag the files listed first to n-th (Space tags, Down moves on).
void pickInSelector(PtyProgram& p, char entry, const std::string& dir, int tagged,
                    const std::function<void()>& meanwhile = {}) {
  chooseFromMenu(p, 'f', entry);
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 5, "Enter a drive\\directory :"); })) << p.dump();
  p.send(dir + "\r");
  ASSERT_TRUE(p.waitFor([&] {
    for (int r = 6; r <= 24; ++r)
      if (rowHas(p, r, " bytes free")) return true;
    return false;
  })) << p.dump();
  if (meanwhile) meanwhile();
  std::string keys;
  for (int i = 0; i < tagged; ++i) keys += " \x1b[B";
  p.send(keys + "\r");
}

// The same, then the destination question answered.
void copyOrMove(PtyProgram& p, char entry, const std::string& dir, int tagged,
                const std::string& dest) {
  pickInSelector(p, entry, dir, tagged);
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, "What is the path of the destination file?"); }))
      << p.dump();
  p.send(dest + "\r");
}

// The outcome line of a file, once shown, and the work area then wiped.
void expectOutcome(PtyProgram& p, const std::string& line, int attr) {
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, line); })) << p.dump();
  EXPECT_EQ(p.cell(6, 12).attr, attr) << p.dump();
  ASSERT_TRUE(p.waitFor([&] { return p.text(6) == std::string(80, ' '); })) << p.dump();
}

constexpr int kGreen = 0x1A, kRed = 0x1C;

std::string padded(const std::string& name) {
  return name + std::string(12 - name.size(), ' ');
}

TEST(FileE2E, CopyThenMoveTaggedFiles) {
  test::DesktopWorld world;
  world.put("SRC/A.TXT", "alpha");
  world.put("SRC/B.TXT", "beta");
  world.put("DST/KEEP.TXT", "keep");
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);

  copyOrMove(p, 'o', "c:\\src", 2, "c:\\dst");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, "B.TXT        was successfully copied."); }))
      << p.dump();
  ASSERT_TRUE(p.waitFor([&] { return p.text(6) == std::string(80, ' '); })) << p.dump();
  EXPECT_EQ(world.get("DST/A.TXT"), "alpha");
  EXPECT_EQ(world.get("DST/B.TXT"), "beta");
  EXPECT_EQ(world.get("SRC/A.TXT"), "alpha");

  copyOrMove(p, 'v', "c:\\dst", 1, "c:\\");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, "A.TXT        was successfully moved."); }))
      << p.dump();
  EXPECT_TRUE(rowHas(p, 4, "A.TXT        will be moved to:  C:\\"));
  ASSERT_TRUE(p.waitFor([&] { return p.text(6) == std::string(80, ' '); })) << p.dump();
  EXPECT_EQ(world.get("A.TXT"), "alpha");
  EXPECT_FALSE(fs::exists(world.host("DST/A.TXT")));
  EXPECT_EQ(world.get("DST/KEEP.TXT"), "keep");
}

// A long-named file copied into a directory holding another long name
// with the same beginning, and two moved into one directory from two:
// every file arrives under its own name and nothing else changes.
TEST(FileE2E, LongNamesCopyAndMoveIntoDirectoriesAsThemselves) {
  test::DesktopWorld world;
  world.put("SRCA/long name one.txt", "one");
  world.put("DSTB/long name zzz.txt", "zzz");
  world.put("D1/long name one.txt", "first");
  world.put("D2/long name two.txt", "second");
  fs::create_directories(world.host("D3"));
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);

  copyOrMove(p, 'o', "c:\\srca", 1, "c:\\dstb");
  expectOutcome(p, padded(naturalAlias("long name one.txt")) + " was successfully copied.", kGreen);
  EXPECT_EQ(world.get("DSTB/long name one.txt"), "one");
  EXPECT_EQ(world.get("DSTB/long name zzz.txt"), "zzz");

  copyOrMove(p, 'v', "c:\\d1", 1, "c:\\d3");
  expectOutcome(p, " was successfully moved.", kGreen);
  copyOrMove(p, 'v', "c:\\d2", 1, "c:\\d3");
  expectOutcome(p, " was successfully moved.", kGreen);
  EXPECT_EQ(world.get("D3/long name one.txt"), "first");
  EXPECT_EQ(world.get("D3/long name two.txt"), "second");
  EXPECT_FALSE(fs::exists(world.host("D1/long name one.txt")));
  EXPECT_FALSE(fs::exists(world.host("D2/long name two.txt")));
}

// The file tagged is the file deleted, not one that appeared while the
// list was up.
TEST(FileE2E, DeleteRemovesTheTaggedFileOnly) {
  test::DesktopWorld world;
  world.put("WORK/Long File Name A.txt", "A");
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  pickInSelector(p, 'd', "c:\\work", 1, [&] { world.put("WORK/Long File Name 0.txt", "0"); });
  expectOutcome(p, padded(naturalAlias("Long File Name A.txt")) + " was successfully deleted.",
                kGreen);
  EXPECT_FALSE(fs::exists(world.host("WORK/Long File Name A.txt")));
  EXPECT_EQ(world.get("WORK/Long File Name 0.txt"), "0");
}

// COPY at the prompt with an alias as source and destination, and a case
// twin: the file named is the file written, and no other is lost.
TEST(FileE2E, CopyAtThePromptWritesTheFileItNames) {
  test::DesktopWorld world;
  world.put("WORK/Long File Name A.txt", "A");
  world.put("WORK/Long File Name B.txt", "B");
  world.put("WORK/Y.TXT", "Y");
  world.put("WORK/ABC.TXT", "upper");
  world.put("WORK/abc.txt", "lower");
  PtyProgram p("crv10", world.options());
  ASSERT_NO_FATAL_FAILURE(openDosPrompt(p));
  const std::string a = naturalAlias("Long File Name A.txt");
  p.send("cd work\r");
  p.send("copy " + a + "+y.txt " + a + "\r");
  p.send("copy abc.txt+y.txt abc.txt\r");
  p.send("echo done\r");
  ASSERT_TRUE(p.waitFor([&] {
    for (int r = 1; r <= 25; ++r)
      if (p.text(r, 1, 4) == "done") return true;
    return false;
  })) << p.dump();
  EXPECT_EQ(world.get("WORK/Long File Name A.txt"), "AY\x1a");
  EXPECT_EQ(world.get("WORK/Long File Name B.txt"), "B");
  EXPECT_EQ(world.get("WORK/ABC.TXT"), "upperY\x1a");
  EXPECT_EQ(world.get("WORK/abc.txt"), "lower");
  EXPECT_EQ(std::distance(fs::directory_iterator(world.host("WORK")), {}), 5);
}

// Merge Files says when it could not merge, in the failure colour.
TEST(FileE2E, MergeReportsAFailureAsAFailure) {
  test::DesktopWorld world;
  world.put("ONE.TXT", "one");
  world.put("OUT.TXT", "old");
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  chooseFromMenu(p, 'f', 'm');
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 5, "What is the first file you want to merge?"); }))
      << p.dump();
  p.send("one.txt\r");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 7, "What is the second file"); })) << p.dump();
  p.send("none.txt\r");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 9, "What is the name of the destination"); }))
      << p.dump();
  p.send("out.txt\r");
  const std::string failed = "The files could not be merged into OUT.TXT.";
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 4, failed); })) << p.dump();
  EXPECT_EQ(p.cell(4, static_cast<int>(p.text(4).find(failed)) + 1).attr, kRed);
  EXPECT_EQ(world.get("OUT.TXT"), "old");
}

// The drives of a world with a second, small drive D: mounted over its
// own directory.
struct SmallDrive {
  explicit SmallDrive(const test::DesktopWorld& world, const std::string& size)
      : root((world.base() / "d").string()) {
    fs::create_directories(root);
    mount = std::make_unique<test::TempMount>(root, "tmpfs", "size=" + size);
  }
  PtyProgram::Options options(const test::DesktopWorld& world) const {
    PtyProgram::Options o = world.options();
    for (auto& e : o.env)
      if (e.starts_with("CORVELLE_DRIVES=")) e += ";D=" + root;
    return o;
  }
  std::string root;
  std::unique_ptr<test::TempMount> mount;
};

// A copy that does not fit over an existing file keeps that file, and a
// move keeps its source.
TEST(FileE2E, ACopyThatFailsOverAnExistingFileKeepsIt) {
  test::DesktopWorld world;
  SmallDrive d(world, "1m");
  if (!d.mount->ok) GTEST_SKIP() << d.mount->error;
  const std::string old(300 * 1024, 'o'), big(2 * 1024 * 1024, 'n');
  std::ofstream(d.root + "/BIG.BIN", std::ios::binary) << old;
  world.put("SRC/BIG.BIN", big);
  PtyProgram p("crv10", d.options(world));
  waitForDesktop(p);
  for (char entry : {'o', 'v'}) {
    copyOrMove(p, entry, "c:\\src", 1, "d:\\");
    expectOutcome(p, padded("BIG.BIN") + " was not successfully", kRed);
    std::ifstream in(d.root + "/BIG.BIN", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_EQ(world.get("SRC/BIG.BIN"), big);
    EXPECT_EQ(std::distance(fs::directory_iterator(d.root), {}), 1);
  }
}

// Killed at any moment of a copy or a move of a big file onto an existing
// one, the target is the old file or the whole new one; the source of a
// move is there unless its copy is whole. The temporary files the kills
// leave are cleared by the next copy into that directory.
TEST(FileE2E, AKillDuringCopyOrMoveLeavesTheOldTargetOrTheNewOne) {
  const std::string old(8 * 1024 * 1024, 'o');
  std::string big(48 * 1024 * 1024, 'n');
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i / 4096 % 26);
  test::DesktopWorld world;
  // How long one whole copy takes here: the kills fall within it.
  int copyMs = 0;
  {
    world.put("SRC/BIG.BIN", big);
    world.put("DST/BIG.BIN", old);
    PtyProgram p("crv10", world.options());
    waitForDesktop(p);
    copyOrMove(p, 'o', "c:\\src", 1, "c:\\dst");
    ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 4, " will be "); })) << p.dump();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, " successfully "); }, 30000)) << p.dump();
    copyMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
  }
  std::mt19937 rng(7);
  int oldSeen = 0, newSeen = 0;
  for (int round = 0; round < 16; ++round) {
    const bool move = round % 2 == 1;
    SCOPED_TRACE((move ? "move, round " : "copy, round ") + std::to_string(round));
    if (!fs::exists(world.host("SRC/BIG.BIN"))) world.put("SRC/BIG.BIN", big);
    world.put("DST/BIG.BIN", old);
    {
      PtyProgram p("crv10", world.options());
      waitForDesktop(p);
      copyOrMove(p, move ? 'v' : 'o', "c:\\src", 1, "c:\\dst");
      ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 4, " will be "); })) << p.dump();
      p.drain(static_cast<int>(rng() % static_cast<unsigned>(copyMs + 1)));
      p.kill(SIGKILL);
      p.exitStatus();
    }
    std::string now = world.get("DST/BIG.BIN");
    ASSERT_TRUE(now == old || now == big) << "a target of " << now.size() << " bytes";
    (now == old ? oldSeen : newSeen)++;
    if (now != big) {
      EXPECT_EQ(world.get("SRC/BIG.BIN"), big) << "the source of a move is lost";
    }
  }
  // The copy after the kills clears their temporary files.
  world.put("SRC/BIG.BIN", "small");
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  copyOrMove(p, 'o', "c:\\src", 1, "c:\\dst");
  expectOutcome(p, padded("BIG.BIN") + " was successfully copied.", kGreen);
  EXPECT_EQ(world.get("DST/BIG.BIN"), "small");
  EXPECT_EQ(std::distance(fs::directory_iterator(world.host("DST")), {}), 1);
  std::cout << "killed rounds within " << copyMs << " ms: " << oldSeen << " left the old target, "
            << newSeen << " the new one\n";
}

}  // namespace
}  // namespace crv
