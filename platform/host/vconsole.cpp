#include "platform/host/vconsole.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/unique_fd.h"
#include "platform/host/handover.h"
#include "platform/host/terminal.h"
#include "platform/host/terminput.h"
#include "platform/pc/cp437.h"
#include "platform/pc/machine.h"

extern char** environ;

namespace crv {

namespace {

// The PC's sixteen colours as the VGA palette shows them.
constexpr int kPalette[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                 {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                 {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                 {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI's the other way round.
int swapRedBlue(int c) {
  return (c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

// The emulator between the program's pseudo-terminal and the PC screen.
class Emulator {
 public:
  Emulator(Machine& m, int masterFd) : m_(m), master_(masterFd) {
    rows_ = m.screen.rows();
    vt_ = vterm_new(rows_, Screen::kCols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Emulator::onOutput, this);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = {&Emulator::onDamage,
                                                   nullptr,
                                                   &Emulator::onMoveCursor,
                                                   &Emulator::onTermProp,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
    seed();
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const char* bytes, size_t n) {
    vterm_input_write(vt_, bytes, n);
    vterm_screen_flush_damage(screen_);
    copyDamage();
    sendOutput();
  }

  // Keys go to the program only as fast as its terminal takes them: while
  // bytes of earlier keys wait to be written, the keys stay in the keyboard
  // buffer, which, once full, stops the backend from reading more.
  void forwardInput() {
    Keyboard& kb = m_.keyboard;
    sendOutput();
    // New keys are taken once everything before them has been written.
    const bool taking = pending_.empty();
    while (taking) {
      bool alt = kb.shift17() & Keyboard::kAltBit;
      auto k = kb.pop();
      if (!k) {
        // Alt pressed and released alone: the F10 that stands for it.
        if (alt) {
          kb.shift17() &= static_cast<uint8_t>(~Keyboard::kAltBit);
          pending_ += keyToTerminalBytes(keys::ext(keys::kF10));
        }
        break;
      }
      // The shift keys held with it (a Shift+arrow marks, Ctrl+End goes to
      // the end) travel in the key's sequence, as the user's terminal sent
      // them: the program reads them from there, not from a shift byte.
      std::string bytes = keyToTerminalBytes(*k, kb.lastShiftBits());
      if (alt && k->size() == 1 && std::isalnum(static_cast<unsigned char>((*k)[0])))
        bytes.insert(0, "\x1b");
      pending_ += bytes;
    }
    forwardMouse();
    sendOutput();
  }

  // Leave the console where the program left the terminal.
  void finish(bool cursorWasVisible) {
    m_.console.locate(cursor_.row + 1, cursor_.col + 1);
    m_.console.showCursor(cursorWasVisible);
  }

 private:
  // Start from what the PC screen shows, so that the program writes into it
  // as a DOS program writes into video memory, and scrolls it up.
  void seed() {
    std::string s = "\x1b[H";
    int lastAttr = -1;
    for (int r = 1; r <= rows_; ++r) {
      s += "\x1b[" + std::to_string(r) + ";1H";
      for (int c = 1; c <= Screen::kCols; ++c) {
        const Cell& cell = m_.screen.at(r, c);
        if (cell.attr != lastAttr) {
          lastAttr = cell.attr;
          s += "\x1b[0;38;5;" + std::to_string(swapRedBlue(cell.attr & 15)) + ";48;5;" +
               std::to_string(swapRedBlue((cell.attr >> 4) & 7)) + (cell.attr & 0x80 ? ";5m" : "m");
        }
        s += cp437ToUtf8(cell.ch);
      }
    }
    s += "\x1b[0m\x1b[" + std::to_string(m_.console.row()) + ";" +
         std::to_string(m_.console.col()) + "H";
    seeding_ = true;
    vterm_input_write(vt_, s.data(), s.size());
    vterm_screen_flush_damage(screen_);
    seeding_ = false;
    dirty_ = {INT_MAX, 0, INT_MAX, 0};
    m_.console.showCursor(true);
  }

  int pcColor(VTermColor col, bool foreground) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&col)) return m_.console.fg() & 15;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&col)) return m_.console.bg() & 7;
    if (VTERM_COLOR_IS_INDEXED(&col) && col.indexed.idx < 16) return swapRedBlue(col.indexed.idx);
    vterm_screen_convert_color_to_rgb(screen_, &col);
    return nearestPcColor(col.rgb.red, col.rgb.green, col.rgb.blue);
  }

  void copyDamage() {
    if (dirty_.startRow >= dirty_.endRow) return;
    for (int r = dirty_.startRow; r < dirty_.endRow; ++r) {
      for (int c = dirty_.startCol; c < dirty_.endCol; ++c) {
        VTermScreenCell cell;
        if (!vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell)) continue;
        uint32_t u = cell.chars[0];
        int ch = u == 0 || u == 0xFFFFFFFFu ? ' ' : unicodeToCp437(static_cast<char32_t>(u));
        if (ch < 0) ch = '?';
        int fg = pcColor(cell.fg, true), bg = pcColor(cell.bg, false);
        // Bold in the default colour is the bright form, as ANSI drivers show it.
        if (cell.attrs.bold && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) fg |= 8;
        if (cell.attrs.reverse) std::swap(fg, bg);
        uint8_t attr =
            static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15) | (cell.attrs.blink ? 0x80 : 0));
        m_.screen.at(r + 1, c + 1) = Cell{static_cast<uint8_t>(ch), attr};
      }
    }
    dirty_ = {INT_MAX, 0, INT_MAX, 0};
    m_.console.locate(cursor_.row + 1, cursor_.col + 1);
    m_.console.showCursor(cursorVisible_);
  }

  void forwardMouse() {
    if (!mouseMode_) return;
    MouseDriver& mouse = m_.mouse;
    if (mouse.row() != mouseRow_ || mouse.col() != mouseCol_) {
      mouseRow_ = mouse.row();
      mouseCol_ = mouse.col();
      vterm_mouse_move(vt_, mouseRow_ - 1, mouseCol_ - 1, VTERM_MOD_NONE);
    }
    // Driver bit 0 = left, 1 = right, 2 = middle; terminal buttons 1 left, 2 middle, 3 right.
    static constexpr int kTerminalButton[3] = {1, 3, 2};
    for (int b = 0; b < 3; ++b) {
      bool down = mouse.buttons() & (1 << b), was = mouseButtons_ & (1 << b);
      if (down != was) vterm_mouse_button(vt_, kTerminalButton[b], down, VTERM_MOD_NONE);
    }
    mouseButtons_ = mouse.buttons();
  }

  // Bytes written to the program's terminal whose input queue is full
  // wait here, and the caller waits for the terminal to take them again
  // (waitsToWrite). Only a terminal that is gone loses them.
  void sendOutput() {
    while (!pending_.empty()) {
      ssize_t n = ::write(master_, pending_.data(), pending_.size());
      if (n > 0) {
        pending_.erase(0, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        return;
      } else {
        pending_.clear();
      }
    }
  }

 public:
  bool waitsToWrite() const { return !pending_.empty(); }
  // Bytes of keys given but not yet written when the program ended.
  const std::string& unsent() const { return pending_; }

 private:
  static int onDamage(VTermRect r, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (self->seeding_) return 1;
    DirtyRect& d = self->dirty_;
    d.startRow = std::min(d.startRow, r.start_row);
    d.endRow = std::max(d.endRow, r.end_row);
    d.startCol = std::min(d.startCol, r.start_col);
    d.endCol = std::max(d.endCol, r.end_col);
    return 1;
  }
  static int onMoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* self = static_cast<Emulator*>(user);
    self->cursor_ = {pos.row, pos.col};
    self->cursorVisible_ = visible;
    return 1;
  }
  static int onTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean;
    if (prop == VTERM_PROP_MOUSE) self->mouseMode_ = val->number;
    return 1;
  }
  static void onOutput(const char* s, size_t len, void* user) {
    static_cast<Emulator*>(user)->pending_.append(s, len);
  }

  struct DirtyRect {
    int startRow, endRow, startCol, endCol;
  };
  struct Pos {
    int row = 0, col = 0;
  };

  Machine& m_;
  int master_;
  int rows_ = 25;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool seeding_ = false;
  DirtyRect dirty_{INT_MAX, 0, INT_MAX, 0};
  Pos cursor_;
  bool cursorVisible_ = true;
  int mouseMode_ = 0;
  int mouseRow_ = 0, mouseCol_ = 0, mouseButtons_ = 0;
  std::string pending_;
};

// handoverFd: the descriptor of the screen handed over, -1 for none.
std::vector<std::string> childEnvironment(int rows, int handoverFd) {
  auto named = [](std::string_view entry, std::string_view name) {
    return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
  };
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view v(*e);
    if (named(v, "TERM") || named(v, "COLUMNS") || named(v, "LINES") || named(v, "COLORTERM") ||
        named(v, kPcScreenVariable) || named(v, kHandoverVariable))
      continue;
    env.emplace_back(v);
  }
  // What the emulator understands, and the size of the PC screen.
  env.emplace_back("TERM=xterm-256color");
  env.emplace_back("COLUMNS=80");
  env.emplace_back("LINES=" + std::to_string(rows));
  env.emplace_back(std::string(kPcScreenVariable) + "=1");
  if (handoverFd >= 0)
    env.emplace_back(std::string(kHandoverVariable) + "=" + std::to_string(handoverFd));
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& v) {
  std::vector<char*> p;
  for (auto& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// The keys the program was given and never read, read back from its
// terminal's input queue once it has ended: the parent's own descriptor of
// the terminal keeps the queue after the program has gone. Switched out of
// line mode the line typed so far can be read too. The line discipline has
// made each CR a LF on the way in (ICRNL); the keys come back as typed.
// unsent: the bytes of keys that never reached the terminal at all.
std::vector<Key> unreadKeys(int slave, const std::string& unsent) {
  termios t{};
  if (slave < 0 || ::tcgetattr(slave, &t) != 0) return {};
  const bool crToNl = (t.c_iflag & ICRNL) && !(t.c_iflag & IGNCR);
  termios raw = t;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(slave, TCSANOW, &raw) != 0) return {};
  std::string bytes;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(slave, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  // The line discipline would have made their CRs LFs too.
  std::string rest = unsent;
  if (crToNl) std::replace(rest.begin(), rest.end(), '\r', '\n');
  bytes += rest;
  TermInput parser;
  parser.feed(bytes);
  parser.expire();
  std::vector<Key> keys;
  for (const InputEvent& ev : parser.take()) {
    if (ev.kind != InputEvent::kKey) continue;  // terminal replies, mouse reports
    if (crToNl && ev.key == keys::ch(keys::kCtrlEnter))
      keys.push_back(keys::ch(keys::kEnter));
    else
      keys.push_back(ev.key);
  }
  return keys;
}

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

int nearestPcColor(int r, int g, int b) {
  int best = 0;
  long bestDist = LONG_MAX;
  for (int i = 0; i < 16; ++i) {
    long dr = r - kPalette[i][0], dg = g - kPalette[i][1], db = b - kPalette[i][2];
    long d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

namespace {

// A PC navigation or function key as a terminal's key: the CSI form's
// number and final byte, and the shift keys its scan code itself carries
// (Ctrl+End is a scan code of its own; Shift+End is End with the Shift bit).
struct TermKey {
  int number;  // 1 for the forms "CSI 1 ; m X"
  char final;
  bool ctrl = false, alt = false, shift = false;
};

std::optional<TermKey> termKeyOfScan(int scan) {
  // Each row: the final byte (or number with '~'), then the scan codes
  // plain, Ctrl, Alt (terminput.cpp reads the same table the other way).
  struct Nav {
    int number;
    char final;
    int plain, ctrl, alt;
  };
  static constexpr Nav kNav[] = {
      {1, 'A', 72, 141, 152}, {1, 'B', 80, 145, 160}, {1, 'C', 77, 116, 157},
      {1, 'D', 75, 115, 155}, {1, 'H', 71, 119, 151}, {1, 'F', 79, 117, 159},
      {5, '~', 73, 132, 153}, {6, '~', 81, 118, 161}, {2, '~', 82, 146, 162},
      {3, '~', 83, 147, 163},
  };
  for (const Nav& n : kNav) {
    if (scan == n.plain) return TermKey{n.number, n.final};
    if (scan == n.ctrl) return TermKey{n.number, n.final, true};
    if (scan == n.alt) return TermKey{n.number, n.final, false, true};
  }
  // F1-F12: the number of the key and the shift key its scan code carries.
  auto function = [](int f, bool shift, bool ctrl, bool alt) {
    static constexpr int kNumber[] = {0, 0, 0, 0, 15, 17, 18, 19, 20, 21, 23, 24};
    static constexpr char kFinal[] = {'P', 'Q', 'R', 'S'};
    TermKey k = f < 4 ? TermKey{1, kFinal[f]} : TermKey{kNumber[f], '~'};
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    return k;
  };
  if (scan >= 59 && scan <= 68) return function(scan - 59, false, false, false);
  if (scan >= 84 && scan <= 93) return function(scan - 84, true, false, false);
  if (scan >= 94 && scan <= 103) return function(scan - 94, false, true, false);
  if (scan >= 104 && scan <= 113) return function(scan - 104, false, false, true);
  if (scan >= keys::kF11 && scan <= keys::kF12)
    return function(scan - 133 + 10, false, false, false);
  if (scan >= 135 && scan <= 136) return function(scan - 135 + 10, true, false, false);
  if (scan >= 137 && scan <= 138) return function(scan - 137 + 10, false, true, false);
  if (scan >= 139 && scan <= 140) return function(scan - 139 + 10, false, false, true);
  return std::nullopt;
}

}  // namespace

std::string keyToTerminalBytes(const std::string& key, int shiftBits) {
  if (shiftBits < 0) shiftBits = 0;
  if (key.size() == 2 && key[0] == '\0') {
    int scan = static_cast<unsigned char>(key[1]);
    if (scan == 15) return "\x1b[Z";  // Shift+Tab
    auto k = termKeyOfScan(scan);
    if (!k) return {};
    // The xterm modifier parameter: 1 + 1 Shift, 2 Alt, 4 Ctrl.
    bool shift = k->shift || (shiftBits & 0x03);
    bool ctrl = k->ctrl || (shiftBits & 0x04);
    int mod = 1 + (shift ? 1 : 0) + (k->alt ? 2 : 0) + (ctrl ? 4 : 0);
    std::string m = mod > 1 ? ";" + std::to_string(mod) : "";
    if (k->final == '~') return "\x1b[" + std::to_string(k->number) + m + "~";
    // Unmodified F1-F4 are SS3 keys; unmodified arrows, Home and End CSI.
    if (mod == 1) return std::string(k->final >= 'P' ? "\x1bO" : "\x1b[") + k->final;
    return "\x1b[1" + m + k->final;
  }
  if (key.size() != 1) return {};
  unsigned char c = static_cast<unsigned char>(key[0]);
  if (c == keys::kBackspace) return "\x7f";  // what a terminal's Backspace sends
  if (c == 0) return {};
  if (c < 128) return key;
  return cp437ToUtf8(c);
}

int runInPcScreen(const ProgramRun& run, int* errnoOut) {
  Machine& m = pc();
  auto fail = [&](int e) {
    if (errnoOut) *errnoOut = e;
    return -1;
  };
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (master.get() < 0 || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
    return fail(errno);
  char slaveName[128];
  if (::ptsname_r(master.get(), slaveName, sizeof slaveName) != 0) return fail(errno);
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(m.screen.rows());
  ws.ws_col = Screen::kCols;
  ::ioctl(master.get(), TIOCSWINSZ, &ws);
  // The slave side is opened here, before the fork, so that the master never
  // sees a terminal that nobody holds open (its reads would fail) while the
  // child is on its way to exec.
  UniqueFd slaveFd(::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (slaveFd.get() < 0) return fail(errno);
  // The PC's keyboard has no suspend key: Ctrl+Z is a character, the one
  // that ends typed input. As the terminal's suspend key it would throw
  // away every line typed ahead of it (and stop nothing, the program
  // having no shell to be stopped for).
  if (termios t{}; ::tcgetattr(slaveFd.get(), &t) == 0) {
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    ::tcsetattr(slaveFd.get(), TCSANOW, &t);
  }

  // Everything the child needs is made before the fork: after it only
  // async-signal-safe calls are allowed.
  std::vector<std::string> argv =
      run.argv.empty() ? std::vector<std::string>{run.hostPath} : run.argv;
  // Our own screen programs start on what the screen shows now. The file is
  // close-on-exec here; only the child, just before its exec, lets it pass.
  // Descriptors 0 to 2 are the child's terminal and redirections, never this.
  UniqueFd handover(run.handScreen ? handoverFile(captureScreen(m)) : -1);
  if (handover.get() >= 0 && handover.get() <= 2) handover.reset();
  std::vector<std::string> env = childEnvironment(m.screen.rows(), handover.get());
  for (const std::string& v : run.setEnv) {
    const std::string name = v.substr(0, v.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(v);
  }
  const pid_t parent = ::getpid();
  std::vector<char*> argp = pointers(argv), envp = pointers(env);
  int errPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0) return fail(errno);
  UniqueFd errRead(errPipe[0]), errWrite(errPipe[1]);

  pid_t pid = ::fork();
  if (pid < 0) return fail(errno);
  if (pid == 0) {
    ::setsid();
    int slave = slaveFd.get();
    ::ioctl(slave, TIOCSCTTY, 0);
    int in = run.stdinFd >= 0 ? run.stdinFd : slave;
    int out = run.stdoutFd >= 0 ? run.stdoutFd : slave;
    int err = run.stderrFd >= 0 ? run.stderrFd : slave;
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
      int e = errno;
      (void)!::write(errPipe[1], &e, sizeof e);
      ::_exit(127);
    }
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGHUP, SIGTERM,
                    SIGWINCH}) {
      struct sigaction sa {};
      sa.sa_handler = SIG_DFL;
      ::sigaction(sig, &sa, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Asked for after the fork: a parent that died before it is seen here.
    if (run.endWithParent && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)) {
      int e = ESRCH;
      (void)!::write(errPipe[1], &e, sizeof e);
      ::_exit(127);
    }
#ifdef CLOSE_RANGE_CLOEXEC
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    if (handover.get() >= 0) ::fcntl(handover.get(), F_SETFD, 0);
    if (!run.hostCwd.empty() && ::chdir(run.hostCwd.c_str()) != 0) {
      int e = errno;
      (void)!::write(errPipe[1], &e, sizeof e);
      ::_exit(127);
    }
    ::execve(run.hostPath.c_str(), argp.data(), envp.data());
    int e = errno;
    (void)!::write(errPipe[1], &e, sizeof e);
    ::_exit(127);
  }
  errWrite.reset();
  handover.reset();
  // The slave stays open here too: what the program leaves unread in its
  // input queue is still there when it has ended.
  int childErr = 0;
  ssize_t got;
  do got = ::read(errRead.get(), &childErr, sizeof childErr);
  while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof childErr)) {
    int st;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return fail(childErr);
  }

  ::fcntl(master.get(), F_SETFL, ::fcntl(master.get(), F_GETFL) | O_NONBLOCK);
  // One descriptor to wait on for both the program's output and its end.
  UniqueFd pidFd(openPidFd(pid));
  UniqueFd ep(::epoll_create1(EPOLL_CLOEXEC));
  struct epoll_event ev {};
  ev.events = EPOLLIN;
  ev.data.fd = master.get();
  ::epoll_ctl(ep.get(), EPOLL_CTL_ADD, master.get(), &ev);
  if (pidFd.get() >= 0) {
    ev.data.fd = pidFd.get();
    ::epoll_ctl(ep.get(), EPOLL_CTL_ADD, pidFd.get(), &ev);
  }

  bool cursorWasVisible = m.console.cursorVisible();
  Emulator emu(m, master.get());
  bool masterOpen = true, exited = false, watchingWrite = false;
  int status = 0;
  std::vector<char> buf(64 * 1024);
  for (;;) {
    // Take what the program wrote, but not so much at once that keys (a
    // Ctrl+C for a program that never stops writing) wait behind it.
    bool drained = !masterOpen;
    for (int chunk = 0; masterOpen && chunk < 16; ++chunk) {
      ssize_t n = ::read(master.get(), buf.data(), buf.size());
      if (n > 0) {
        emu.feed(buf.data(), static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        drained = true;
        break;
      }
      // EIO: no process holds the terminal open any more.
      masterOpen = false;
      drained = true;
      ::epoll_ctl(ep.get(), EPOLL_CTL_DEL, master.get(), nullptr);
    }
    if (!exited) {
      int st = 0;
      pid_t r = ::waitpid(pid, &st, WNOHANG);
      if (r == pid) {
        exited = true;
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
    }
    // Keys go to the program while it runs; once it has ended they stay in
    // the keyboard buffer for whoever reads next, as on a PC.
    if (!exited) emu.forwardInput();
    // Done when the program has ended and what it wrote is on the screen;
    // a process it left behind loses the terminal with the master side.
    if (exited && drained) break;
    if (exited) continue;
    // While keys wait for room in the program's input queue, the wait is
    // for the terminal to take them again too.
    const bool toWrite = masterOpen && emu.waitsToWrite();
    if (toWrite != watchingWrite) {
      ev.events = toWrite ? EPOLLIN | EPOLLOUT : EPOLLIN;
      ev.data.fd = master.get();
      ::epoll_ctl(ep.get(), EPOLL_CTL_MOD, master.get(), &ev);
      watchingWrite = toWrite;
    }
    // Without process descriptors the end shows only as a time-out.
    m.waitEvent(pidFd.get() >= 0 ? -1 : m.clock.monoMs() + 100, ep.get());
  }
  emu.finish(cursorWasVisible);
  // Keys typed ahead that the program never read were typed for whoever
  // reads next, as the BIOS buffer keeps them: they go back to the keyboard
  // in front of what was typed since.
  if (exited) m.keyboard.giveBack(unreadKeys(slaveFd.get(), emu.unsent()));
  return status;
}

}  // namespace crv
