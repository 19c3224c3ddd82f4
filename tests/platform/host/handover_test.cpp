#include "platform/host/handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "platform/host/terminal.h"
#include "tests/support/fixture.h"
#include "tests/support/pty_harness.h"

namespace crv {
namespace {

// A screen no blank start could be taken for: every byte and attribute
// somewhere, the cursor and the pointer off the top left.
ScreenHandover sample(int rows = 25) {
  ScreenHandover h;
  h.rows = rows;
  h.cells.resize(static_cast<size_t>(rows) * Screen::kCols);
  for (size_t i = 0; i < h.cells.size(); ++i)
    h.cells[i] = Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>((i * 7 + 3) % 256)};
  h.cursorRow = rows;
  h.cursorCol = 80;
  h.cursorVisible = false;
  h.mouseRow = 12;
  h.mouseCol = 40;
  return h;
}

bool sameScreen(const ScreenHandover& a, const ScreenHandover& b) {
  return a.rows == b.rows && a.cells == b.cells && a.cursorRow == b.cursorRow &&
         a.cursorCol == b.cursorCol && a.cursorVisible == b.cursorVisible &&
         a.mouseRow == b.mouseRow && a.mouseCol == b.mouseCol;
}

bool isOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

TEST(ScreenHandover, WhatIsWrittenIsReadBackInEveryTextMode) {
  for (int rows : {25, 43, 50}) {
    const ScreenHandover h = sample(rows);
    const auto back = decodeHandover(encodeHandover(h));
    ASSERT_TRUE(back) << rows;
    EXPECT_TRUE(sameScreen(*back, h)) << rows;
  }
}

TEST(ScreenHandover, AnythingButAWholeHandoverIsRefused) {
  const std::string good = encodeHandover(sample());
  auto flipped = [&](size_t at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 0x40);
    return s;
  };
  auto encoded = [](const std::function<void(ScreenHandover&)>& change) {
    ScreenHandover h = sample();
    change(h);
    return encodeHandover(h);
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another tag", flipped(0)},
      {"another layout version", flipped(7)},
      {"a cell changed", flipped(1000)},
      {"the checksum changed", flipped(good.size() - 1)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte too many", good + '\0'},
      {"the cells of 25 rows said to be 43", encoded([](ScreenHandover& h) { h.rows = 43; })},
      {"no text mode", encoded([](ScreenHandover& h) {
         h.rows = 24;
         h.cells.resize(24 * 80);
       })},
      {"the cursor below the screen", encoded([](ScreenHandover& h) { h.cursorRow = 26; })},
      {"the cursor in column 0", encoded([](ScreenHandover& h) { h.cursorCol = 0; })},
      {"the pointer off the screen", encoded([](ScreenHandover& h) { h.mouseCol = 81; })},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeHandover(c.bytes)) << c.what;
}

// The variable a program starts with, as the interpreter sets it or as it
// may be found damaged; restored afterwards.
class TakeHandover : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv(kHandoverVariable); }
  static void name(const std::string& value) { ::setenv(kHandoverVariable, value.c_str(), 1); }
  // A memory file by the hand-over's name holding these bytes.
  static int memoryFile(const std::string& bytes) {
    const int fd = ::memfd_create("corvelle-screen", MFD_CLOEXEC);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return fd;
  }
};

TEST_F(TakeHandover, TheScreenHandedOverIsReadOnceAndNothingIsLeftForOthers) {
  const ScreenHandover h = sample();
  const int fd = handoverFile(h);
  ASSERT_GT(fd, 2);
  // Sealed: neither this process nor the child can change it.
  EXPECT_EQ(::pwrite(fd, "x", 1, 0), -1);
  name(std::to_string(fd));
  const auto got = takeHandover();
  ASSERT_TRUE(got);
  EXPECT_TRUE(sameScreen(*got, h));
  EXPECT_EQ(std::getenv(kHandoverVariable), nullptr);
  EXPECT_FALSE(isOpen(fd));
  EXPECT_FALSE(takeHandover());
}

TEST_F(TakeHandover, ADamagedOrForeignHandoverGivesNothing) {
  // Ours but damaged: read, refused and closed.
  std::string damaged = encodeHandover(sample());
  damaged[500] = static_cast<char>(damaged[500] ^ 1);
  const int bad = memoryFile(damaged);
  name(std::to_string(bad));
  EXPECT_FALSE(takeHandover());
  EXPECT_FALSE(isOpen(bad));
  EXPECT_EQ(std::getenv(kHandoverVariable), nullptr);

  // Ours but of another length: refused before anything is read.
  const int shortFile = memoryFile(encodeHandover(sample()).substr(0, 100));
  name(std::to_string(shortFile));
  EXPECT_FALSE(takeHandover());
  EXPECT_FALSE(isOpen(shortFile));

  // A descriptor that is not a hand-over file, even holding a good one's
  // bytes, is neither read nor closed: it belongs to someone else.
  char path[] = "/tmp/crv-handover-XXXXXX";
  const int plain = ::mkstemp(path);
  ASSERT_GE(plain, 0);
  ::unlink(path);
  const std::string good = encodeHandover(sample());
  ASSERT_EQ(::write(plain, good.data(), good.size()), static_cast<ssize_t>(good.size()));
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  for (int fd : {plain, pipeFds[0]}) {
    name(std::to_string(fd));
    EXPECT_FALSE(takeHandover()) << fd;
    EXPECT_TRUE(isOpen(fd)) << fd;
  }
  // Words that name no descriptor of ours: the terminal's, none at all.
  for (const char* value : {"", "1", "-5", "7x", "99999999999", "1000000"}) {
    name(value);
    EXPECT_FALSE(takeHandover()) << value;
    EXPECT_EQ(std::getenv(kHandoverVariable), nullptr) << value;
  }
  EXPECT_TRUE(isOpen(1));
  for (int fd : {plain, pipeFds[0], pipeFds[1]}) ::close(fd);
}

TEST(AdoptHandover, TheMachineStartsOnTheScreenItWasGiven) {
  test::TestMachine t;
  const ScreenHandover h = sample();
  ASSERT_TRUE(adoptHandover(t.m, h));
  for (int i = 0; i < t.m.screen.cellCount(); ++i)
    ASSERT_EQ(t.m.screen.cell(i), h.cells[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(t.m.console.row(), 25);
  EXPECT_EQ(t.m.console.col(), 80);
  EXPECT_FALSE(t.m.console.cursorVisible());
  EXPECT_EQ(t.m.mouse.row(), 12);
  EXPECT_EQ(t.m.mouse.col(), 40);
  EXPECT_TRUE(sameScreen(captureScreen(t.m), h));

  // A screen of 43 rows does not fit a program that starts in 25: it starts
  // empty, as without a hand-over.
  test::TestMachine other;
  EXPECT_FALSE(adoptHandover(other.m, sample(43)));
  EXPECT_EQ(other.m.screen.rows(), 25);
  EXPECT_EQ(other.m.screen.at(1, 2), Cell{});
}

// The terminal already shows the screen handed over: the first frame writes
// only what the program changed, and the terminal then shows the program's
// screen exactly.
TEST(AdoptHandover, TheFirstFrameSendsOnlyWhatDiffers) {
  Screen shown(25);
  const ScreenHandover h = sample();
  for (int i = 0; i < shown.cellCount(); ++i) shown.cell(i) = h.cells[static_cast<size_t>(i)];
  test::VtScreen vt(25, 80);
  vt.feed("\x1b[?7l");
  FrameEncoder parent;
  vt.feed(parent.encode(shown, 1, 1, true));

  FrameEncoder child;
  child.adopt(shown);
  Screen next = shown;
  next.at(10, 20) = Cell{'A', 0x1E};
  next.at(10, 21) = Cell{'B', 0x1E};
  const std::string frame = child.encode(next, 10, 22, true);
  EXPECT_EQ(frame.find("\x1b[2J"), std::string::npos);
  EXPECT_LT(frame.size(), 60u) << frame;
  vt.feed(frame);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const Cell want = next.at(r, c);
      ASSERT_EQ(vt.cell(r, c).ch, want.ch == 0 ? ' ' : want.ch) << r << "," << c;
      ASSERT_EQ(vt.cell(r, c).attr, want.attr) << r << "," << c;
    }
  EXPECT_EQ(vt.cursorRow(), 10);
  EXPECT_EQ(vt.cursorCol(), 22);
}

}  // namespace
}  // namespace crv
