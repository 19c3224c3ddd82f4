/*
 * Runs an Xvfb server and programs on it, so that tests can find windows and read their pixels.
 * The constructor learns the display number first, because later X clients get it through DISPLAY.
 * Tools such as xdotool go through run(), which waits for them and returns what they print;
 * programs go through launch(), which returns at once and notes the pid in started_ until waitExit
 * reaps it. startCompositor must come before startOnWayland, as it makes the runtime directory and
 * socket those programs look for.
 */
#include "tests/support/xsession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace crv::test {
namespace {

constexpr const char* kWaylandSocket = "crv-wayland";

// Empty PATH entries are skipped: "/a::/b" tries /a and /b only. An unset PATH falls back to
// /usr/bin and /bin.
bool onPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir =
        p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

std::vector<char*> argvOf(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

bool XSession::available() {
  return onPath("Xvfb") && onPath("xdotool") && onPath("import");
}

XSession::XSession() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  server_ = ::fork();
  if (server_ == 0) {
    ::dup2(fds[1], 3);  // -displayfd writes the number it took there
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // The server writes its display number and a newline when it has one: 7 becomes ":7". Each
  // character may take up to 10 seconds, but a server that exits ends the loop at once, since the
  // parent has closed its own write end.
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  char c;
  while (::poll(&pfd, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(server_, SIGKILL);
    ::waitpid(server_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number;
}

XSession::~XSession() {
  for (pid_t p : started_) {
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
  }
  if (compositor_ > 0) {
    ::kill(-compositor_, SIGTERM);  // with the helpers it started
    ::waitpid(compositor_, nullptr, 0);
  }
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }
  if (!runtimeDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(runtimeDir_, ec);
  }
}

// Runs one tool to its end and returns its standard output. Reading to the end before waitpid
// keeps a tool that prints more than a pipe holds from blocking. A tool that cannot be run gives
// an empty string, just like one that prints nothing.
std::string XSession::run(const std::vector<std::string>& argv) const {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 2);
    std::vector<char*> a = argvOf(argv);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return text;
}

pid_t XSession::start(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& outFile) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return launch(argv, env, outFile, On::kX);
}

pid_t XSession::startOnWayland(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& env, const std::string& outFile) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return launch(argv, env, outFile, On::kWayland);
}

bool XSession::waylandAvailable() {
  return available() && onPath("weston");
}

// Returns the id of the compositor's window, or an empty string when the directory, the socket or
// the window does not come. A second call uses the same runtime directory.
std::string XSession::startCompositor() {
  if (runtimeDir_.empty()) {
    char dir[] = "/tmp/crv-wayland-XXXXXX";  // mkdtemp makes it 0700, as the compositor wants
    if (!::mkdtemp(dir)) return {};
    runtimeDir_ = dir;
  }
  std::vector<std::string> argv{"weston",
                                "--backend=x11-backend.so",
                                "--shell=kiosk-shell.so",
                                "--socket=" + std::string(kWaylandSocket),
                                "--width=800",
                                "--height=600",
                                "--idle-time=0",
                                "--no-config"};
  const pid_t pid = launch(argv, {}, runtimeDir_ + "/compositor.log", On::kCompositor);
  started_.pop_back();  // ended with the helpers it starts, by its process group
  compositor_ = pid;
  const std::string socket = runtimeDir_ + "/" + kWaylandSocket;
  // Up to 200 tries 50 ms apart, about 10 seconds. Clients connect through this socket, so the
  // window is looked for only once it exists.
  for (int i = 0; i < 200 && ::access(socket.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (::access(socket.c_str(), F_OK) != 0) return {};
  // The compositor names its window only in the newer UTF-8 property,
  // which a search by name does not read; its class is plain.
  return searchUntil({"--class", "^Weston Compositor$"}, 10000);
}

pid_t XSession::launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& outFile, On on) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no terminal: the program finds none to take
    // A Wayland program gets no DISPLAY, so it cannot fall back to the X server. The compositor
    // needs both sides: DISPLAY for its own window and XDG_RUNTIME_DIR for its socket.
    if (on == On::kWayland) {
      ::unsetenv("DISPLAY");
      ::setenv("WAYLAND_DISPLAY", kWaylandSocket, 1);
    } else {
      ::setenv("DISPLAY", display_.c_str(), 1);
    }
    if (on != On::kX) ::setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    // The caller's entries come last and so win over those set above. putenv keeps the pointer
    // itself, which holds because env stays alive in the child until the exec.
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    const int null = ::open("/dev/null", O_RDWR);
    const int log = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, 0);
    ::dup2(log, 1);
    ::dup2(log, 2);
    std::vector<char*> a = argvOf(argv);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  started_.push_back(pid);
  return pid;
}

std::string XSession::waitWindow(const std::string& name, int timeoutMs) const {
  return searchUntil({"--name", "^" + name + "$"}, timeoutMs);
}

std::string XSession::searchUntil(const std::vector<std::string>& what, int timeoutMs) const {
  std::vector<std::string> argv{"xdotool", "search", "--onlyvisible"};
  argv.insert(argv.end(), what.begin(), what.end());
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    std::string ids = run(argv);
    if (!ids.empty()) return ids.substr(0, ids.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

bool XSession::capture(const std::string& window, int& w, int& h,
                       std::vector<uint32_t>& pixels) const {
  const std::string geometry = run({"xdotool", "getwindowgeometry", window});
  const size_t at = geometry.find("Geometry: ");
  if (at == std::string::npos || std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &w, &h) != 2)
    return false;
  const std::string raw = run({"import", "-window", window, "-depth", "8", "rgb:-"});
  // Three bytes a pixel: an 800x600 window must give 1,440,000 bytes. A short result, as when
  // import fails, is refused before the indexing below.
  if (raw.size() != static_cast<size_t>(w) * h * 3) return false;
  pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The uint8_t casts matter because a plain char of 0x80 or more may be negative and would set
    // the higher bits too. Bytes 0x10, 0x20, 0x30 give 0x102030.
    pixels[i] = (uint32_t(uint8_t(raw[i * 3])) << 16) | (uint32_t(uint8_t(raw[i * 3 + 1])) << 8) |
                uint8_t(raw[i * 3 + 2]);
  }
  return true;
}

// Returns the raw wait status, so exit code 1 reads as 256 and needs WEXITSTATUS. On a time-out it
// returns -1 and leaves the pid in started_ for the destructor.
int XSession::waitExit(pid_t pid, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // A reaped pid may be given to another process, which the destructor must not kill.
      std::erase(started_, pid);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

}  // namespace crv::test
