// The line programs' console in its two styles: what reaches the output
// (CR LF, code page 437 on a terminal) and how keys answer questions.
#include "platform/prompt/linecon.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace crv {
namespace {

// A pipe's read end holding `keys`, closed for writing (the end of the input after them).
int keysPipe(const std::string& keys) {
  int p[2];
  EXPECT_EQ(::pipe(p), 0);
  EXPECT_EQ(::write(p[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  ::close(p[1]);
  return p[0];
}

std::string drain(int fd) {
  std::string s;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// What a console of `style` wrote into a pipe, or into a terminal (a pty).
struct Written {
  Written(LineStyle style, bool terminal) {
    if (terminal) {
      master = ::posix_openpt(O_RDWR | O_NOCTTY);
      EXPECT_GE(master, 0);
      ::grantpt(master);
      ::unlockpt(master);
      out = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    } else {
      int p[2];
      EXPECT_EQ(::pipe(p), 0);
      master = p[0];
      out = p[1];
    }
    con = std::make_unique<LineConsole>(-1, out, style);
  }
  ~Written() {
    if (master >= 0) ::close(master);
  }
  std::string text() {
    con.reset();
    ::close(out);
    return drain(master);
  }
  int master = -1, out = -1;
  std::unique_ptr<LineConsole> con;
};

TEST(LineConsole, LinesEndInCrLfAndCodePage437ShowsAsUtf8OnATerminalForCommands) {
  const std::string text = "A\xdb\n";  // a full block in code page 437
  struct Case {
    LineStyle style;
    bool terminal;
    std::string out;
  } cases[] = {
      {LineStyle::Utility, false, "A\xdb\r\n"},
      {LineStyle::Utility, true, "A\xdb\r\n"},
      {LineStyle::Command, false, "A\xdb\r\n"},
      {LineStyle::Command, true, "A\xe2\x96\x88\r\n"},
  };
  for (const Case& c : cases) {
    Written w(c.style, c.terminal);
    w.con->print(text);
    // A terminal's own line discipline turns LF into CR LF too: raw it is not.
    std::string got = w.text();
    if (c.terminal) {
      std::string cooked;
      for (size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == '\r' && i + 1 < got.size() && got[i + 1] == '\r')) cooked += got[i];
      got = cooked;
    }
    EXPECT_EQ(got, c.out) << static_cast<int>(c.style) << c.terminal;
  }
}

// A console reading keys from a pipe and writing into another.
struct Asked {
  Asked(LineStyle style, const std::string& keys) {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    outRead = p[0];
    outWrite = p[1];
    in = keysPipe(keys);
    con = std::make_unique<LineConsole>(in, outWrite, style);
  }
  ~Asked() {
    ::close(in);
    ::close(outRead);
  }
  std::string shown() {
    con.reset();
    ::close(outWrite);
    return drain(outRead);
  }
  int in = -1, outRead = -1, outWrite = -1;
  std::unique_ptr<LineConsole> con;
};

TEST(LineConsole, AnswersAsEachStyleTakesThem) {
  {
    Asked a(LineStyle::Utility, "xy");
    EXPECT_TRUE(a.con->yesNo("Sure (Y/N)?"));
    EXPECT_EQ(a.shown(), "Sure (Y/N)?Y\r\n");  // upper case, other keys ignored
  }
  {
    Asked a(LineStyle::Command, "y");
    EXPECT_TRUE(a.con->yesNo("Sure (Y/N)?"));
    EXPECT_EQ(a.shown(), "Sure (Y/N)?y\r\n");  // as typed
  }
  {
    Asked a(LineStyle::Command, "");
    EXPECT_FALSE(a.con->yesNo("Sure?"));  // the end of the input is N
    EXPECT_EQ(a.shown(), "Sure?\r\n");
  }
  {
    Asked a(LineStyle::Command, "qd");
    EXPECT_EQ(a.con->choose("(F = file, D = directory)?", "FD"), 'D');
    EXPECT_EQ(a.con->choose("Again?", "FD"), -1);
    EXPECT_EQ(a.shown(), "(F = file, D = directory)?D\r\nAgain?");
  }
  {
    Asked a(LineStyle::Utility, "r");
    EXPECT_EQ(a.con->choose("Abort, Retry, Fail?", "ARF"), 'R');
    EXPECT_EQ(a.shown(), "Abort, Retry, Fail?R\r\n");
  }
}

TEST(LineConsole, TheUtilitiesEndAtCtrlCOrTheEndOfTheInput) {
  for (const std::string& keys : {std::string("\x03"), std::string()}) {
    Asked a(LineStyle::Utility, keys);
    EXPECT_THROW(a.con->pressAnyKey(), LineAbort);
    EXPECT_EQ(a.shown(), "Press any key to continue . . .^C\r\n");
  }
  // For the commands Ctrl+C is the terminal's interrupt; read as a byte it is a key.
  Asked c(LineStyle::Command, "\x03");
  EXPECT_EQ(c.con->key(), 3);
  EXPECT_EQ(c.con->key(), -1);
  // The rest of an arrow's sequence goes with its ESC.
  Asked u(LineStyle::Utility, "\x1b[A");
  EXPECT_EQ(u.con->key(), 0x1b);
  EXPECT_THROW(u.con->key(), LineAbort);
}

}  // namespace

TEST(LineConsole, GroupedNumbers) {
  EXPECT_EQ(groupedNumber(0), "0");
  EXPECT_EQ(groupedNumber(999), "999");
  EXPECT_EQ(groupedNumber(1457664), "1,457,664");
  EXPECT_EQ(groupedNumber(1000, 8), "   1,000");
}

}  // namespace crv
