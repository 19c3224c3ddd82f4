/*
 * Forks a program with its output on two pipes and collects both until each reaches its end or one
 * shared deadline passes. The argument and environment arrays are built before the fork, so the
 * child only sets up its descriptors, session and directory and execs. A time-out kills the
 * program; the output read so far is still returned, with the status left at -1.
 */
#include "tests/support/run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

extern char** environ;

namespace crv::test {

namespace {

std::vector<std::string> childEnvironment(const RunOptions& o) {
  std::vector<std::string> env;
  // An inherited entry is dropped when its name is in unset or is given again in env, so that the
  // entries appended below do not leave two values for one name.
  auto overridden = [&](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('='));
    for (const std::string& u : o.unset)
      if (u == name) return true;
    for (const std::string& e : o.env)
      if (e.substr(0, e.find('=')) == name) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!overridden(*e)) env.emplace_back(*e);
  env.insert(env.end(), o.env.begin(), o.env.end());
  return env;
}

// The pointers aim into the strings, so the vector passed in must stay alive and unchanged while
// they are used. The exec call needs the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

RunResult runCaptured(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty()) throw std::invalid_argument("runCaptured: no program");
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("runCaptured: pipe");
  int outFile = -1;
  if (!options.outFile.empty()) {
    outFile = ::open(options.outFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (outFile < 0) throw std::runtime_error("runCaptured: cannot open " + options.outFile);
  }
  std::vector<std::string> args = argv, env = childEnvironment(options);
  std::vector<char*> argp = pointers(args), envp = pointers(env);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("runCaptured: fork");
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(outFile >= 0 ? outFile : out[1], 1);
    ::dup2(err[1], 2);
    ::setsid();  // no controlling terminal, as from a script
    // Exit status 126 means the directory could not be entered, 127 that the program could not be
    // executed.
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) ::_exit(126);
    ::environ = envp.data();
    ::execvp(argp[0], argp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (outFile >= 0) ::close(outFile);
  RunResult r;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  bool timedOut = false;
  for (int live = 2; live > 0;) {
    // Recomputed every round, so a program that keeps writing cannot stretch the limit.
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) {
      timedOut = true;
      break;
    }
    if (::poll(fds, 2, left) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A finished pipe has fd -1, which poll ignores. POLLHUP counts as readable so that the read
      // returns 0 and the pipe is retired.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --live;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) return r;
  // Exit code 3 gives 3; death by SIGABRT (6) gives 134.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace crv::test
