#include "platform/prompt/linecon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/dos/dos.h"
#include "platform/dos/unique_fd.h"
#include "platform/host/options.h"
#include "platform/host/settings.h"
#include "platform/pc/clock.h"
#include "platform/pc/cp437.h"
#include "platform/pc/errors.h"

namespace crv {

namespace {

// The terminal as it was before a key was awaited, for the one path that
// gives it back: the end of the wait, or a signal that ends the program in
// the middle of it.
struct KeyMode {
  int fd = -1;
  termios saved{};
  volatile sig_atomic_t active = 0;
} g_keyMode;

void restoreKeyMode() {
  if (g_keyMode.active) {
    // Not TCSAFLUSH: keys typed after the answer stay for whoever reads
    // next (the next question, or the prompt once the program has ended).
    ::tcsetattr(g_keyMode.fd, TCSANOW, &g_keyMode.saved);
    g_keyMode.active = 0;
  }
}

void onDeath(int sig) {
  restoreKeyMode();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kDeathSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// One byte from a terminal (or whatever fd is) in one-key mode: no echo,
// no line editing; with breakIsKey Ctrl+C arrives as a byte instead of
// signalling. Keys typed ahead stay: they answer the question, as on a PC.
// The byte, or -1 at the end of the input.
int readOneKey(int fd, bool breakIsKey, bool wholeSequence) {
  if (::isatty(fd) && ::tcgetattr(fd, &g_keyMode.saved) == 0) {
    termios raw = g_keyMode.saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | (breakIsKey ? ISIG : 0)));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_keyMode.fd = fd;
    g_keyMode.active = 1;
    ::tcsetattr(fd, TCSANOW, &raw);
  }
  unsigned char c = 0;
  ssize_t n;
  do n = ::read(fd, &c, 1);
  while (n < 0 && errno == EINTR);
  if (wholeSequence) {
    // The rest of a key's sequence (an arrow's ESC [ A) is not another key.
    pollfd p{fd, POLLIN, 0};
    unsigned char rest[64];
    while (n == 1 && c == 0x1b && ::poll(&p, 1, 30) == 1 && (p.revents & POLLIN))
      if (::read(fd, rest, sizeof rest) <= 0) break;
  }
  restoreKeyMode();
  return n == 1 ? c : -1;
}

}  // namespace

LineConsole::LineConsole(int in, int out, LineStyle style)
    : in_(in), out_(out), style_(style), tty_(::isatty(out) == 1) {
  for (int sig : kDeathSignals) {
    struct sigaction sa {};
    sa.sa_handler = onDeath;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

LineConsole::~LineConsole() {
  flush();
  restoreKeyMode();
}

void LineConsole::print(std::string_view text) {
  const bool utf8 = tty_ && style_ == LineStyle::Command;
  for (size_t at = 0; at < text.size();) {
    // The bytes up to the next one that needs more than a copy go in one
    // piece: a filter's output is megabytes of plain lines.
    size_t plain = at;
    if (utf8) {
      while (plain < text.size() && text[plain] != '\n' &&
             static_cast<unsigned char>(text[plain]) < 0x80)
        ++plain;
    } else {
      plain = text.find('\n', at);
      if (plain == text.npos) plain = text.size();
    }
    pending_.append(text.data() + at, plain - at);
    if (plain == text.size()) break;
    const char c = text[plain];
    if (c == '\n')
      pending_ += "\r\n";
    else
      pending_ += cp437ToUtf8(static_cast<uint8_t>(c));
    at = plain + 1;
  }
  // The utilities show their progress line by line; the commands' output
  // goes in large pieces.
  if (pending_.size() >= (style_ == LineStyle::Utility ? 4096u : 64u * 1024)) flush();
}

void LineConsole::flush() {
  size_t at = 0;
  while (at < pending_.size()) {
    ssize_t n = ::write(out_, pending_.data() + at, pending_.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere to write to: the text is dropped, as DOS drops it
    at += static_cast<size_t>(n);
  }
  pending_.clear();
}

int LineConsole::key() {
  flush();
  if (style_ == LineStyle::Command) {
    // The controlling terminal is opened for the key and closed after it.
    const UniqueFd tty(in_ == kControllingTerminal ? ::open("/dev/tty", O_RDWR | O_CLOEXEC) : -1);
    const int fd = in_ == kControllingTerminal ? tty.get() : in_;
    if (fd < 0) return -1;
    return readOneKey(fd, false, false);
  }
  const int c = readOneKey(in_, true, true);
  if (c < 0 || c == 3) {
    print("^C\n");
    flush();
    throw LineAbort{};
  }
  return c;
}

bool LineConsole::keysFromTerminal() const {
  if (in_ != kControllingTerminal) return ::isatty(in_) == 1;
  return UniqueFd(::open("/dev/tty", O_RDWR | O_CLOEXEC)).get() >= 0;
}

void LineConsole::pressAnyKey() {
  print("Press any key to continue . . .");
  key();
  print("\n");
}

void LineConsole::strikeAnyKey() {
  print("Strike any key when ready . . .");
  key();
  print("\n");
}

int LineConsole::choose(std::string_view question, std::string_view letters) {
  print(question);
  flush();
  for (;;) {
    const int k = key();
    if (k < 0) return -1;
    const int c = std::toupper(k);
    if (letters.find(static_cast<char>(c)) != std::string_view::npos) {
      line(std::string(1, static_cast<char>(c)));
      flush();
      return c;
    }
  }
}

bool LineConsole::yesNo(std::string_view question) {
  print(question);
  flush();
  for (;;) {
    const int k = key();
    if (k < 0) {
      line();
      return false;
    }
    const int c = std::toupper(k);
    if (c == 'Y' || c == 'N') {
      line(std::string(1, static_cast<char>(style_ == LineStyle::Command ? k : c)));
      flush();
      return c == 'Y';
    }
  }
}

size_t readStandardInputBlock(char* buf, size_t n) {
  // Typed at the keyboard, input ends as DOS ends it: with Ctrl+Z (and
  // Enter), not only with the terminal's own end-of-file key. A file or a
  // pipe is read whole, whatever bytes it holds.
  static bool ended = false;
  static const bool keyboard = ::isatty(STDIN_FILENO);
  size_t got = 0;
  while (!ended && got < n) {
    ssize_t k = ::read(STDIN_FILENO, buf + got, n - got);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      ended = true;
      break;
    }
    const std::string_view piece(buf + got, static_cast<size_t>(k));
    if (const size_t end = keyboard ? piece.find('\x1A') : piece.npos; end != piece.npos) {
      got += end;
      ended = true;
      break;
    }
    got += static_cast<size_t>(k);
    // A line typed at the keyboard is handed on as it comes.
    if (keyboard) break;
  }
  return got;
}

std::string readStandardInput() {
  std::string data;
  char buf[64 * 1024];
  while (const size_t got = readStandardInputBlock(buf, sizeof buf)) data.append(buf, got);
  return data;
}

std::string groupedNumber(uint64_t n, int width) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
  return out;
}

bool lineTerminalSize(int& rows, int& cols) {
  winsize ws{};
  for (int fd : {STDOUT_FILENO, STDERR_FILENO})
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 1 && ws.ws_col > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
      return true;
    }
  return false;
}

int runLineProgram(const char* name, int argc, char** argv, LineStyle style, int abortLevel,
                   const std::function<int(LineSession&, const std::string& tail)>& body) {
  // --help, --version and a refused --x under the host file name ("find"),
  // before settings, drives or the console.
  std::string file = name, tail;
  for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (std::optional<int> done = standardOptions(file.c_str(), argc, argv, &tail)) return *done;
  const int keys = style == LineStyle::Command ? LineConsole::kControllingTerminal : STDIN_FILENO;
  LineConsole con(keys, STDOUT_FILENO, style), err(-1, STDERR_FILENO, style);
  std::string failure;
  try {
    Settings settings = loadSettings();
    std::unique_ptr<Dos> dos = makeDos(settings);
    SystemClock clock;
    if (!settings.stateDir.empty()) {
      ::mkdir(settings.stateDir.c_str(), 0700);
      clock.attachOffsetFile(settings.stateDir + "/dos-clock");
    }
    LineSession session{*dos, con, err, clock, settings};
    try {
      const int level = body(session, tail);
      con.flush();
      return level;
    } catch (const LineAbort&) {
      return abortLevel;
    }
  } catch (const FatalError& e) {
    failure = e.what();
  } catch (const std::exception& e) {
    failure = std::string("internal error: ") + e.what();
  }
  con.flush();
  const std::string report = std::string(name) + ": " + failure;
  if (style == LineStyle::Command)
    err.line(report);
  else
    std::fprintf(stderr, "%s\n", report.c_str());
  return 1;
}

}  // namespace crv
