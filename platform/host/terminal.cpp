#include "platform/host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/terminfo.h"
#include "platform/pc/machine.h"

namespace crv {

// ---------------------------------------------------------------------------
// The terminal, its modes, and the one way back
//
// Everything a signal handler touches lives here, set up before the handlers
// are installed and read there only through async-signal-safe calls.

namespace {

// Terminal modes, set in this order and undone in the reverse one.
struct Mode {
  const char* on;
  const char* off;
  bool everywhere;         // false: only where the sequence is known to be harmless
  bool ownScreen = false;  // the alternate screen: only on a terminal that has one
};
// Leaving the main screen on a sudden end: the start of a fresh line at the
// bottom, where the shell's next output begins.
constexpr const char* kFreshLineAtBottom = "\x1b[999;1H\n";
constexpr Mode kModes[] = {
    // The alternate screen. Leaving, the cursor first goes to the start of a
    // fresh line at the bottom, on the alternate screen; then the main
    // screen's cursor comes back. Not asked for where there is none (nor on
    // a PC screen): see TerminalBackend::open and close.
    {"\x1b[?1049h", "\x1b[999;1H\n\x1b[?1049l", true, true},
    {"", "\x1b[0m\x1b[?25h", true},        // colours and cursor as found
    {"\x1b[?7l", "\x1b[?7h", true},        // autowrap off: the last cell never scrolls
    {"\x1b[?1000h\x1b[?1002h\x1b[?1006h",  // mouse: press, drag, SGR reports
     "\x1b[?1006l\x1b[?1002l\x1b[?1000l", true},
    // Focus reports: a button held when the terminal loses the focus is
    // never reported released, so the focus-out stands for its release.
    {"\x1b[?1004h", "\x1b[?1004l", true},
    {"\x1b[?2004h", "\x1b[?2004l", true},  // bracketed paste
    // xterm's "meta sends escape", saved and restored as the user had it:
    // without it stock xterm sends Alt+F as one 8-bit byte.
    {"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r", false},
    {"\x1b[>4;1m", "\x1b[>4m", false},  // modifyOtherKeys: Ctrl+Enter
    {"\x1b[>1u", "\x1b[<u", false},     // kitty keyboard, disambiguate
};

// GNU screen's "altscreen" as its start-up files leave it (off unless one
// says on): the system file, then the user's, the last word winning.
bool screenAltscreenOn() {
  std::vector<std::string> files;
  const char* system = std::getenv("SYSTEM_SCREENRC");
  files.emplace_back(system && *system ? system : "/etc/screenrc");
  if (const char* rc = std::getenv("SCREENRC"); rc && *rc) {
    files.emplace_back(rc);
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    files.emplace_back(std::string(home) + "/.screenrc");
  }
  bool on = false;
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      size_t a = line.find_first_not_of(" \t");
      if (a == std::string::npos || line.compare(a, 9, "altscreen") != 0) continue;
      size_t b = line.find_first_not_of(" \t", a + 9);
      if (b == a + 9 || b == std::string::npos) continue;  // another word, or no value
      std::string value = line.substr(b, line.find_first_of(" \t#\r", b) - b);
      on = value == "on";
    }
  }
  return on;
}

struct Tty {
  int in = -1, out = -1;
  bool ownFd = false;
  termios saved{};
  termios raw{};
  char enterSeq[512] = {};
  size_t enterLen = 0;
  char leaveSeq[512] = {};
  size_t leaveLen = 0;
  size_t leaveCursorAt = 0;  // where the leave sequence's cursor placing starts
  int pipeRead = -1, pipeWrite = -1;
  volatile sig_atomic_t entered = 0;  // raw mode and modes are on
  volatile sig_atomic_t active = 0;   // this program holds the terminal
  std::atomic<int> winch{0}, redraw{0};
};
Tty g_tty;

void writeRaw(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, 100);
        continue;
      }
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Both are async-signal-safe: write, tcsetattr and plain flags only.
void enterTerminal() {
  if (g_tty.entered || g_tty.in < 0) return;
  ::tcsetattr(g_tty.in, TCSADRAIN, &g_tty.raw);
  writeRaw(g_tty.out, g_tty.enterSeq, g_tty.enterLen);
  g_tty.entered = 1;
}

void leaveTerminal() {
  if (!g_tty.entered || g_tty.in < 0) return;
  g_tty.entered = 0;
  writeRaw(g_tty.out, g_tty.leaveSeq, g_tty.leaveLen);
  ::tcsetattr(g_tty.in, TCSADRAIN, &g_tty.saved);
}

void wake() {
  if (g_tty.pipeWrite >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_tty.pipeWrite, &b, 1);
  }
}

// Ending signals and crashes: give the terminal back, then die of the signal
// as if there were no handler (the disposition was reset on entry and the
// signal is not blocked, so raise() does not return).
//
// A handler that was there before (a sanitizer's crash report, say) still
// runs, after the terminal is back so that its report can be read.
struct sigaction g_before[NSIG];

void onDeath(int sig, siginfo_t* info, void* context) {
  leaveTerminal();
  const struct sigaction& before = g_before[sig];
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
  }
  ::raise(sig);
}

void onStop(int) {
  const int saved = errno;
  leaveTerminal();
  struct sigaction dfl {
  }, ours{};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &dfl, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  ::sigaction(SIGTSTP, &ours, nullptr);
  if (g_tty.active) enterTerminal();
  g_tty.redraw = 1;
  wake();
  errno = saved;
}

void onContinue(int) {
  const int saved = errno;
  // Stopped by SIGSTOP (no chance to restore) or after onStop: the shell
  // that continued us may have changed the terminal's modes either way.
  if (g_tty.active) {
    g_tty.entered = 0;  // set everything again, even where nothing seems undone
    enterTerminal();
  }
  g_tty.redraw = 1;
  wake();
  errno = saved;
}

void onWinch(int) {
  const int saved = errno;
  g_tty.winch = 1;
  wake();
  errno = saved;
}

constexpr int kDeathSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct Saved {
  int sig;
  struct sigaction act;
};
std::vector<Saved> g_savedActions;

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  Saved s{sig, {}};
  ::sigaction(sig, &sa, &s.act);
  g_savedActions.push_back(s);
}

void installDeath(int sig) {
  struct sigaction sa {};
  sa.sa_sigaction = onDeath;
  sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  Saved s{sig, {}};
  ::sigaction(sig, nullptr, &s.act);
  // A signal the parent told us to ignore (nohup, a background job) stays ignored.
  if (s.act.sa_handler == SIG_IGN && !(s.act.sa_flags & SA_SIGINFO)) return;
  g_before[sig] = s.act;
  ::sigaction(sig, &sa, nullptr);
  g_savedActions.push_back(s);
}

void atExitRestore() {
  leaveTerminal();
}

bool appendSeq(char* buf, size_t& len, size_t cap, const char* s) {
  const size_t n = std::strlen(s);
  if (len + n > cap) return false;
  std::memcpy(buf + len, s, n);
  len += n;
  return true;
}

}  // namespace

TerminalBackend::TerminalBackend(const TerminalOptions& options)
    : options_(options), encoder_(options.truecolor, options.noColor, options.charset) {}

TerminalBackend::~TerminalBackend() {
  close();
}

bool TerminalBackend::open(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (open_ || g_tty.in >= 0) return fail("the terminal is already in use");
  // A terminal that cannot place the cursor gets no screen-drawing sequences
  // at all, only this.
  const char* termType = std::getenv("TERM");
  if (!termType || !*termType || std::strcmp(termType, "dumb") == 0)
    return fail(std::string("Corvelle needs a terminal that can show its screen, and ") +
                (termType && *termType ? "TERM=dumb cannot" : "TERM is not set") +
                "; set TERM to the terminal's type (xterm-256color, say)");
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    g_tty.in = g_tty.out = fd;
    g_tty.ownFd = true;
  } else if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    g_tty.in = STDIN_FILENO;
    g_tty.out = STDOUT_FILENO;
    g_tty.ownFd = false;
  } else {
    return fail("Corvelle must be run in a terminal");
  }
  if (::tcgetattr(g_tty.in, &g_tty.saved) != 0) {
    const std::string why =
        std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    if (g_tty.ownFd) ::close(g_tty.in);
    g_tty.in = g_tty.out = -1;
    return fail(why);
  }
  termios raw = g_tty.saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  // No ISIG: Ctrl+C is the key 3 and Ctrl+Z the key 26, as on the PC.
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_tty.raw = raw;

  // The Linux console reads CSI > ... u as "restore cursor" and knows
  // neither keyboard protocol, so those stay off there.
  const bool linuxConsole = std::strncmp(termType, "linux", 5) == 0;
  // Run by a Corvelle program, the terminal is that program's PC screen:
  // draw on it directly, so that what is drawn stays there afterwards, as
  // a program's screen stays on a PC.
  const bool pcScreen = onPcScreen();
  // Without an alternate screen the program draws on the main screen, as it
  // does on a PC screen; its mode is not even asked for, since GNU screen
  // and others would still act on parts of it (saving and restoring the
  // cursor).
  ownScreen_ = !pcScreen &&
               (options_.altScreen >= 0 ? options_.altScreen == 1 : hasAlternateScreen(termType));
  g_tty.enterLen = g_tty.leaveLen = 0;
  // CAN first: a frame cut off by a signal may have left an escape sequence
  // half written, and CAN makes the terminal drop it.
  appendSeq(g_tty.leaveSeq, g_tty.leaveLen, sizeof g_tty.leaveSeq, "\x18");
  // And it may have left the terminal in its line-drawing set.
  if (!options_.charset.leaveLines.empty())
    appendSeq(g_tty.leaveSeq, g_tty.leaveLen, sizeof g_tty.leaveSeq,
              options_.charset.leaveLines.c_str());
  constexpr size_t kCount = sizeof kModes / sizeof kModes[0];
  for (size_t i = 0; i < kCount; ++i) {
    const Mode& mode = kModes[i];
    if ((!mode.everywhere && linuxConsole) || (mode.ownScreen && !ownScreen_)) continue;
    appendSeq(g_tty.enterSeq, g_tty.enterLen, sizeof g_tty.enterSeq, mode.on);
  }
  // A terminal that switches sets by SO and SI may need the line set put
  // where SO finds it.
  if (!options_.charset.enableLines.empty())
    appendSeq(g_tty.enterSeq, g_tty.enterLen, sizeof g_tty.enterSeq,
              options_.charset.enableLines.c_str());
  for (size_t i = kCount; i-- > 0;) {
    const Mode& mode = kModes[i];
    if ((!mode.everywhere && linuxConsole) || (mode.ownScreen && !ownScreen_)) continue;
    appendSeq(g_tty.leaveSeq, g_tty.leaveLen, sizeof g_tty.leaveSeq, mode.off);
  }
  // On the main screen a sudden end (a signal, a crash) leaves the cursor at
  // the start of a fresh line at the bottom; a normal end places it under
  // what the last frame shows instead (close()).
  g_tty.leaveCursorAt = g_tty.leaveLen;
  if (!ownScreen_ && !pcScreen)
    appendSeq(g_tty.leaveSeq, g_tty.leaveLen, sizeof g_tty.leaveSeq, kFreshLineAtBottom);

  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    if (g_tty.ownFd) ::close(g_tty.in);
    g_tty.in = g_tty.out = -1;
    return fail(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  g_tty.pipeRead = fds[0];
  g_tty.pipeWrite = fds[1];

  static bool atExitDone = false;
  if (!atExitDone) {
    std::atexit(atExitRestore);  // for exit() called without unwinding to us
    atExitDone = true;
  }
  g_savedActions.clear();
  for (int sig : kDeathSignals) installDeath(sig);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onWinch, SA_RESTART);

  g_tty.active = 1;
  enterTerminal();
  open_ = true;
  // The size before the first frame, read here rather than as if a resize
  // had come: that would draw the first frame whole even over a screen
  // handed over (adoptShown).
  readSize();
  encoder_.invalidate();
  encoder_.keepHiddenCursorPlace(pcScreen);
  return true;
}

void TerminalBackend::close() {
  if (!open_) return;
  open_ = false;
  g_tty.active = 0;
  if (g_tty.leaveCursorAt < g_tty.leaveLen && g_tty.entered && g_tty.in >= 0) {
    // The last screen stays on the main screen as it is, the shell's prompt
    // to come on the line under it: on the top line when it is blank, and a
    // line scrolled in when it fills the terminal.
    g_tty.entered = 0;
    writeRaw(g_tty.out, g_tty.leaveSeq, g_tty.leaveCursorAt);
    const int used = encoder_.lastUsedRow();
    const int bottom = termRows_ > 0 ? termRows_ : 999;
    const std::string place = used < bottom ? "\x1b[" + std::to_string(used + 1) + ";1H"
                                            : "\x1b[" + std::to_string(bottom) + ";1H\n";
    writeRaw(g_tty.out, place.data(), place.size());
    ::tcsetattr(g_tty.in, TCSADRAIN, &g_tty.saved);
  }
  leaveTerminal();
  for (auto it = g_savedActions.rbegin(); it != g_savedActions.rend(); ++it) {
    ::sigaction(it->sig, &it->act, nullptr);
  }
  g_savedActions.clear();
  ::close(g_tty.pipeRead);
  ::close(g_tty.pipeWrite);
  g_tty.pipeRead = g_tty.pipeWrite = -1;
  if (g_tty.ownFd) ::close(g_tty.in);
  g_tty.in = g_tty.out = -1;
}

void TerminalBackend::suspend() {
  if (!open_) return;
  g_tty.active = 0;
  leaveTerminal();
}

void TerminalBackend::resume(Machine& m) {
  if (!open_) return;
  g_tty.active = 1;
  enterTerminal();
  g_tty.winch = 1;  // the other program may have left any size and anything on it
  present(m);
}

void TerminalBackend::writeAll(const std::string& bytes) {
  writeRaw(g_tty.out, bytes.data(), bytes.size());
  written_ += bytes.size();
}

void TerminalBackend::setClipboard(const std::string& utf8) {
  // A terminal holds a few hundred kilobytes at most; beyond that the
  // sequence would only be cut off or refused.
  constexpr size_t kMost = 512u << 10;
  if (!open_ || utf8.size() > kMost) return;
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string seq = "\x1b]52;c;";
  seq.reserve(seq.size() + (utf8.size() + 2) / 3 * 4 + 2);
  for (size_t i = 0; i < utf8.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(utf8[i]) << 16;
    if (i + 1 < utf8.size()) n |= static_cast<uint8_t>(utf8[i + 1]) << 8;
    if (i + 2 < utf8.size()) n |= static_cast<uint8_t>(utf8[i + 2]);
    seq += kDigits[(n >> 18) & 63];
    seq += kDigits[(n >> 12) & 63];
    seq += i + 1 < utf8.size() ? kDigits[(n >> 6) & 63] : '=';
    seq += i + 2 < utf8.size() ? kDigits[n & 63] : '=';
  }
  seq += "\x07";
  writeAll(seq);
}

void TerminalBackend::adoptShown(const Screen& s) {
  if (open_) encoder_.adopt(s);
}

void TerminalBackend::readSize() {
  winsize ws{};
  if (::ioctl(g_tty.out, TIOCGWINSZ, &ws) == 0) {
    termCols_ = ws.ws_col;
    termRows_ = ws.ws_row;
  }
}

void TerminalBackend::handleSignals(Machine&) {
  if (g_tty.winch.exchange(0)) {
    readSize();
    encoder_.invalidate();
    tooSmallShown_ = false;
  }
  if (g_tty.redraw.exchange(0)) {
    encoder_.invalidate();
    tooSmallShown_ = false;
  }
}

bool TerminalBackend::tooSmall(const Machine& m) const {
  return (termCols_ > 0 && termCols_ < Screen::kCols) ||
         (termRows_ > 0 && termRows_ < m.screen.rows());
}

void TerminalBackend::present(Machine& m) {
  if (!open_ || !g_tty.entered) return;
  handleSignals(m);
  std::string out;
  if (tooSmall(m)) {
    if (!tooSmallShown_) {
      out = "\x1b[0m\x1b[2J\x1b[H" +
            FrameEncoder::tooSmallText(m.screen.rows(), termCols_, termRows_);
      tooSmallShown_ = true;
      encoder_.invalidate();
    }
  } else {
    out = encoder_.encode(m.screen, m.console.row(), m.console.col(), m.console.cursorVisible());
  }
  // Tones become at most one bell per frame; with the sound off they are
  // still taken so that they do not ring later.
  if (m.speaker.takeUnrendered() && options_.bell) out += '\a';
  if (!out.empty()) writeAll(out);
}

// The terminal has gone away: end as the hang-up signal would.
[[noreturn]] static void hangUp() {
  leaveTerminal();
  ::signal(SIGHUP, SIG_DFL);
  ::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

// Input is read only while nothing read before is still waiting: while the
// keyboard is full (a long paste) or a mouse report is being looked at, the
// terminal's bytes stay in the terminal, which holds them (and the program
// sending them waits) until the program has taken what it was given. So
// nothing is ever dropped here, and at most one read's worth waits in
// queued_ (up to kMaxQueued events while the screen is too small, when
// reading goes on for Ctrl+C). Time spent not reading is no pause of the
// terminal's: the ESC delay and a paste's idle time start again from the
// moment reading does.
bool TerminalBackend::reading(const Machine& m) {
  // While the screen is too small nothing is delivered, but the terminal is
  // still read (up to kMaxQueued events) so that Ctrl+C is seen.
  const bool now =
      (queued_.empty() || (tooSmall(m) && queued_.size() < kMaxQueued)) && !m.keyboard.full();
  if (!now || !reading_) {
    lastBytesAt_ = m.clock.monoMs();
    if (pendingSince_ >= 0) pendingSince_ = lastBytesAt_;
  }
  reading_ = now;
  return now;
}

// The parser's events join the queue. Nothing can be seen while the
// terminal is too small, and the keys wait for it to grow; but Ctrl+C and
// Ctrl+\\ still end the program, as the terminal's own interrupt and quit
// keys would (raw mode turned them into keys), giving the terminal back on
// the way.
void TerminalBackend::queueParsed(const Machine& m) {
  for (InputEvent& ev : input_.take()) {
    if (tooSmall(m) && ev.kind == InputEvent::kKey && (ev.key == "\x03" || ev.key == "\x1c"))
      ::raise(ev.key == "\x03" ? SIGINT : SIGQUIT);
    queued_.push_back(std::move(ev));
  }
}

// Whether the first event waiting can be handed over now (a mouse report
// being looked at is let go by waiting).
bool TerminalBackend::canDeliver(const Machine& m) const {
  return !queued_.empty() && !tooSmall(m) && !(queued_.front().isKey() && m.keyboard.full());
}

void TerminalBackend::readInput(Machine& m, bool waited) {
  handleSignals(m);  // a resize that came meanwhile decides what may be delivered
  if (heldForMouse_ && (waited || m.mouse.calls() != mouseCallsAtReport_)) heldForMouse_ = false;
  deliverQueued(m);
  char buf[4096];
  while (reading(m)) {
    pollfd pfd{g_tty.in, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0) break;
    if (pfd.revents & POLLIN) {
      ssize_t n = ::read(g_tty.in, buf, sizeof buf);
      if (n > 0) {
        lastBytesAt_ = m.clock.monoMs();
        input_.feed(std::string_view(buf, static_cast<size_t>(n)));
        queueParsed(m);
        deliverQueued(m);
        if (n < static_cast<ssize_t>(sizeof buf)) break;
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    } else if (!(pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      break;
    }
    hangUp();
  }
  const int64_t now = m.clock.monoMs();
  if (reading_) {
    // A paste that has sent nothing for a while has lost its end marker.
    if (input_.inPaste() && now - lastBytesAt_ >= kPasteIdleMs) input_.endPaste();
    if (input_.pending()) {
      if (pendingSince_ < 0) pendingSince_ = now;
      if (now - pendingSince_ >= kEscDelayMs) input_.expire();
    }
  }
  if (!input_.pending()) pendingSince_ = -1;
  queueParsed(m);
  deliverQueued(m);
}

// A press and its release, or a drag and the release that ends it, can
// arrive in one read. The programs look at the mouse once per pass, so
// handing them all at once would lose the click or the place where the
// button was let go. After each mouse report delivery pauses until the
// program has asked the mouse driver again, or has finished a pass and
// waits (a program that never looks at the mouse still gets its keys).
//
// While the terminal is too small to show the screen nothing is delivered:
// keys acted on unseen could open a box or replace the program. They wait
// until the screen fits again. Keys wait, too, while the keyboard is full.
void TerminalBackend::deliverQueued(Machine& m) {
  while (!heldForMouse_ && canDeliver(m)) {
    InputEvent ev = std::move(queued_.front());
    queued_.pop_front();
    deliver(m, ev);
    if (ev.kind == InputEvent::kMouse) {
      heldForMouse_ = true;
      mouseCallsAtReport_ = m.mouse.calls();
    }
  }
}

void TerminalBackend::pump(Machine& m) {
  if (!open_ || !g_tty.entered) return;
  readInput(m, /*waited=*/false);
}

bool TerminalBackend::wait(Machine& m, int64_t deadlineMono, int extraFd) {
  if (!open_) {
    // Nothing to read from: wait for the deadline or the other descriptor only.
    pollfd pfd{extraFd, POLLIN, 0};
    int64_t t = deadlineMono < 0 ? -1 : std::max<int64_t>(0, deadlineMono - m.clock.monoMs());
    if (extraFd < 0 && t < 0) return false;
    return ::poll(&pfd, extraFd >= 0 ? 1 : 0, static_cast<int>(t)) > 0;
  }
  if (canDeliver(m)) {
    // Input already read is still to be handed over: no waiting.
    readInput(m, /*waited=*/true);
    return false;
  }
  // While the keyboard is full the wait is for the program to read keys (or
  // for whatever else it waits on): the terminal is not read, and neither
  // the ESC delay nor a paste's pause runs.
  const bool read = reading(m);
  const int64_t now = m.clock.monoMs();
  int64_t timeout = deadlineMono < 0 ? -1 : std::max<int64_t>(0, deadlineMono - now);
  if (read && pendingSince_ >= 0) {
    const int64_t escLeft = std::max<int64_t>(0, pendingSince_ + kEscDelayMs - now);
    timeout = timeout < 0 ? escLeft : std::min(timeout, escLeft);
  }
  if (read && input_.inPaste()) {
    const int64_t pasteLeft = std::max<int64_t>(0, lastBytesAt_ + kPasteIdleMs - now);
    timeout = timeout < 0 ? pasteLeft : std::min(timeout, pasteLeft);
  }
  // Not reading, the terminal is still watched for its hang-up, which poll
  // reports whatever it is asked for.
  pollfd fds[3] = {{g_tty.entered ? g_tty.in : -1, static_cast<short>(read ? POLLIN : 0), 0},
                   {g_tty.pipeRead, POLLIN, 0},
                   {extraFd, POLLIN, 0}};
  const int n = ::poll(fds, 3, static_cast<int>(std::min<int64_t>(timeout, INT32_MAX)));
  if (n < 0) return false;  // interrupted: callers re-check
  if (!read && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) hangUp();
  if (fds[1].revents & POLLIN) {
    char buf[64];
    while (::read(g_tty.pipeRead, buf, sizeof buf) > 0) {
    }
    present(m);  // a resize or a return from a stop shows the screen again at once
  }
  readInput(m, /*waited=*/true);
  return extraFd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR));
}

bool hasAlternateScreen(const char* termType) {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // Inside both, which is inner cannot be told: tmux's screen is taken.
  if (set("STY") && !set("TMUX")) return screenAltscreenOn();
  return terminfoAlternateScreen(termType) != 0;
}

bool onPcScreen() {
  return std::getenv(kPcScreenVariable) != nullptr;
}

}  // namespace crv
