#include "tests/support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/host/vconsole.h"
#include "platform/pc/cp437.h"
#include "platform/pc/palette.h"

extern char** environ;

namespace crv::test {

// ---------------------------------------------------------------------------
// VtScreen

struct VtCallbacks {
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = val->boolean;
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<VtScreen*>(user)->bells_;
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    static_cast<VtScreen*>(user)->replies_.append(s, len);
  }
};

static const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,           nullptr, nullptr, VtCallbacks::settermprop,
    VtCallbacks::bell, nullptr, nullptr, nullptr,
};

VtScreen::VtScreen(int rows, int cols, bool altScreen)
    : rows_(rows), cols_(cols), altScreenKnown_(altScreen) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, VtCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, altScreen ? 1 : 0);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
  vterm_free(vt_);
}

void VtScreen::feed(std::string_view bytes) {
  if (!altScreenKnown_) {
    // A terminal without an alternate screen (GNU screen's default) ignores
    // the mode entirely, its saving and restoring of the cursor included.
    std::string kept(bytes);
    for (const char* seq : {"\x1b[?1049h", "\x1b[?1049l"})
      for (size_t at; (at = kept.find(seq)) != std::string::npos;)
        kept.erase(at, std::string_view(seq).size());
    vterm_input_write(vt_, kept.data(), kept.size());
    vterm_screen_flush_damage(screen_);
    return;
  }
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtScreen::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

std::string VtScreen::takeReplies() {
  std::string out;
  out.swap(replies_);
  return out;
}

namespace {

// A terminal colour as the nearest PC colour: ANSI 0-15 with red and blue
// swapped back, anything else by its RGB value.
int pcColor(const VTermScreen* screen, VTermColor col, bool foreground) {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&col)) return 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&col)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&col) && col.indexed.idx < 16) return pcToAnsi(col.indexed.idx);
  vterm_screen_convert_color_to_rgb(screen, &col);
  return nearestPcColor(col.rgb.red, col.rgb.green, col.rgb.blue);
}

}  // namespace

VtCell VtScreen::cell(int row, int col) const {
  VTermScreenCell c{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c)) return {};
  VtCell out;
  const uint32_t u = c.chars[0];
  if (u != 0 && u != 0xFFFFFFFFu) {
    const int b = unicodeToCp437(static_cast<char32_t>(u));
    out.ch = b < 0 ? '?' : static_cast<uint8_t>(b);
  }
  int fg = pcColor(screen_, c.fg, true), bg = pcColor(screen_, c.bg, false);
  if (c.attrs.bold && fg < 8) fg += 8;
  if (c.attrs.reverse) std::swap(fg, bg);
  out.attr = static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15) | (c.attrs.blink ? 0x80 : 0));
  return out;
}

std::string VtScreen::text(int row, int col, int n) const {
  std::string s;
  const int last = n < 0 ? cols_ : std::min(cols_, col + n - 1);
  for (int c = col; c <= last; ++c) s.push_back(static_cast<char>(cell(row, c).ch));
  return s;
}

int VtScreen::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtScreen::cursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string VtScreen::dump() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) s += text(r) + "\n";
  return s;
}

// ---------------------------------------------------------------------------
// PtyProgram

namespace {

bool dropFromEnvironment(const std::string& entry) {
  // The test's own terminal must not decide what the program draws (GNU
  // screen or tmux around the test run: whether there is an alternate screen).
  static const char* const kDropped[] = {
      "COLORTERM=", "CORVELLE_", "TERM=", "LINES=", "COLUMNS=", "STY=", "TMUX=",
      // Nor its locale: the emulator here reads UTF-8, and says so.
      "LANG=", "LC_ALL=", "LC_CTYPE="};
  for (const char* p : kDropped) {
    if (entry.rfind(p, 0) == 0) return true;
  }
  return false;
}

}  // namespace

PtyProgram::PtyProgram(const std::string& program, Options options)
    : vt_(options.rows, options.cols, options.altScreen) {
  const std::string path =
      program.starts_with("/") ? program : std::string(CRV_BIN_DIR) + "/" + program;

  std::vector<std::string> args{path};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (!dropFromEnvironment(*e)) env.emplace_back(*e);
  }
  env.emplace_back("TERM=xterm-256color");
  env.emplace_back("LANG=C.UTF-8");
  for (const std::string& extra : options.env) {
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(extra);
  }
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(errno));
  }
  const std::string slave = ::ptsname(master_);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  ::ioctl(master_, TIOCSWINSZ, &ws);

  // The program runs as a job under a stand-in for a shell: the first child
  // leads the session and waits, the program is its own foreground process
  // group. So SIGTSTP stops the program as it would under a real shell (in an
  // orphaned process group the kernel would ignore it).
  int pidPipe[2];
  if (::pipe2(pidPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  sessionPid_ = ::fork();
  if (sessionPid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (sessionPid_ == 0) {
    // Only async-signal-safe calls from here to execve.
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);
    if (fd < 0) ::_exit(126);
    ::ioctl(fd, TIOCSCTTY, 0);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    if (fd > 2) ::close(fd);
    const pid_t job = ::fork();
    if (job == 0) {
      // A terminal's shell starts its foreground jobs with the job-control and
      // interrupt signals at their defaults, even when the tests themselves
      // run as a background job (where SIGINT and SIGQUIT come ignored).
      for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM, SIGPIPE})
        ::signal(sig, SIG_DFL);
      ::setpgid(0, 0);
      sigset_t ttou, old;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      ::sigprocmask(SIG_BLOCK, &ttou, &old);
      ::tcsetpgrp(0, ::getpid());
      ::sigprocmask(SIG_SETMASK, &old, nullptr);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (job < 0) ::_exit(126);
    ::setpgid(job, job);
    [[maybe_unused]] ssize_t w = ::write(pidPipe[1], &job, sizeof job);
    int st = 0;
    while (::waitpid(job, &st, 0) < 0 && errno == EINTR) {
    }
    // End as the program ended, so that the test reads its status from us.
    if (WIFSIGNALED(st)) {
      ::signal(WTERMSIG(st), SIG_DFL);
      ::raise(WTERMSIG(st));
    }
    ::_exit(WIFEXITED(st) ? WEXITSTATUS(st) : 126);
  }
  ::close(pidPipe[1]);
  ssize_t got;
  do {
    got = ::read(pidPipe[0], &pid_, sizeof pid_);
  } while (got < 0 && errno == EINTR);
  ::close(pidPipe[0]);
  if (got != sizeof pid_) pid_ = -1;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, sessionPid_, 0));
}

PtyProgram::~PtyProgram() {
  if (!status_ && sessionPid_ > 0) {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    ::kill(sessionPid_, SIGKILL);
    reap(true);
  }
  if (pidfd_ >= 0) ::close(pidfd_);
  if (master_ >= 0) ::close(master_);
}

void PtyProgram::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{master_, POLLOUT, 0};
        ::poll(&pfd, 1, 100);
        step(0);  // the program may be waiting for us to read first
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtyProgram::sendKey(const Key& key) {
  if (key.size() == 1) {
    send(key);
  } else {
    send(keyToTerminalBytes(key));
  }
}

bool PtyProgram::reap(bool block) {
  if (status_) return true;
  int st = 0;
  pid_t r = ::waitpid(sessionPid_, &st, block ? 0 : WNOHANG);
  if (r == sessionPid_) status_ = st;
  return status_.has_value();
}

bool PtyProgram::step(int ms) {
  pollfd fds[2] = {{outputOpen_ ? master_ : -1, POLLIN, 0}, {status_ ? -1 : pidfd_, POLLIN, 0}};
  if (fds[0].fd < 0 && fds[1].fd < 0) return false;
  int n;
  if (pidfd_ < 0 && !status_ && !outputOpen_) {
    ::usleep(static_cast<useconds_t>(std::min(ms, 10)) * 1000);  // no pidfd: check now and then
    n = 0;
  } else {
    n = ::poll(fds, 2, ms);
  }
  if (n < 0 && errno != EINTR) return false;
  if (outputOpen_ && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[65536];
    for (;;) {
      ssize_t r = ::read(master_, buf, sizeof buf);
      if (r > 0) {
        bytesRead_ += static_cast<uint64_t>(r);
        output_.append(buf, static_cast<size_t>(r));
        vt_.feed(std::string_view(buf, static_cast<size_t>(r)));
        continue;
      }
      if (r < 0 && errno == EAGAIN) break;
      if (r < 0 && errno == EINTR) continue;
      outputOpen_ = false;  // EIO: no process holds the terminal any more
      break;
    }
    const std::string replies = vt_.takeReplies();
    if (!replies.empty() && !status_) send(replies);
  }
  if (fds[1].revents & POLLIN) reap(false);
  if (pidfd_ < 0) reap(false);
  return true;
}

bool PtyProgram::waitFor(const std::function<bool()>& ready, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (ready()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    // Predicates may look at more than the output (the process state, the
    // pty's settings), which no descriptor announces: look again at least
    // every 20 ms.
    if (!step(static_cast<int>(std::min<long long>(left, 20)))) return ready();
  }
}

bool PtyProgram::waitForText(int row, int col, const std::string& text, int timeoutMs) {
  return waitFor([&] { return vt_.text(row, col, static_cast<int>(text.size())) == text; },
                 timeoutMs);
}

void PtyProgram::drain(int ms) {
  waitFor([] { return false; }, ms);
}

void PtyProgram::resize(int rows, int cols) {
  vt_.resize(rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends the program SIGWINCH
}

void PtyProgram::kill(int sig) {
  if (!status_ && pid_ > 0) ::kill(pid_, sig);
}

std::optional<int> PtyProgram::exitStatus(int timeoutMs) {
  waitFor([&] { return status_.has_value() && !outputOpen_; }, timeoutMs);
  if (!status_) reap(false);
  return status_;
}

termios PtyProgram::ptyTermios() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

bool PtyProgram::stopped() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'T';
}

void PtyProgram::setPtyTermios(const termios& t) {
  ::tcsetattr(master_, TCSANOW, &t);
}

}  // namespace crv::test
