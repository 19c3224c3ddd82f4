#include "platform/linecon.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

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
    ::tcsetattr(g_keyMode.fd, TCSAFLUSH, &g_keyMode.saved);
    g_keyMode.active = 0;
  }
}

void onDeath(int sig) {
  restoreKeyMode();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kDeathSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

LineConsole::LineConsole(int in, int out) : in_(in), out_(out) {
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
  for (char c : text) {
    if (c == '\n') pending_ += '\r';
    pending_ += c;
  }
  if (pending_.size() >= 4096) flush();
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
  const bool tty = ::isatty(in_);
  if (tty && ::tcgetattr(in_, &g_keyMode.saved) == 0) {
    termios raw = g_keyMode.saved;
    // No ISIG: Ctrl+C is read as a key and ends the utility through
    // LineAbort, with the terminal given back first.
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_keyMode.fd = in_;
    g_keyMode.active = 1;
    // Keys typed ahead stay: they answer the question, as on a PC.
    ::tcsetattr(in_, TCSANOW, &raw);
  }
  unsigned char c = 0;
  ssize_t n;
  do n = ::read(in_, &c, 1);
  while (n < 0 && errno == EINTR);
  // The rest of a key's sequence (an arrow's ESC [ A) is not another key.
  pollfd p{in_, POLLIN, 0};
  unsigned char rest[64];
  while (n == 1 && c == 0x1b && ::poll(&p, 1, 30) == 1 && (p.revents & POLLIN))
    if (::read(in_, rest, sizeof rest) <= 0) break;
  restoreKeyMode();
  if (n != 1 || c == 3) {
    print("^C\n");
    flush();
    throw LineAbort{};
  }
  return c;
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

bool LineConsole::yesNo(std::string_view question) {
  print(question);
  for (;;) {
    int c = std::toupper(key());
    if (c == 'Y' || c == 'N') {
      print(std::string(1, static_cast<char>(c)) + "\n");
      return c == 'Y';
    }
  }
}

}  // namespace crv
