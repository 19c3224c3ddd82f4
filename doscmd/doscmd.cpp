/*
 * Carries a DOS-style command from its main() to its errorlevel and supplies its input, output and
 * file helpers. run sets up the drives and two output buffers, splits the command tail, calls the
 * command's body and turns a standard exception into a message and level 1. Input arrives as one
 * string from a named file or standard input, and textLines can cut it into lines. Output gathers
 * in an Out until a flush.
 */
#include "doscmd/doscmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

#include "platform/command.h"
#include "platform/cp437.h"
#include "platform/dosnames.h"
#include "platform/errors.h"
#include "platform/hostfs.h"
#include "platform/program.h"
#include "platform/settings.h"

namespace crv::doscmd {

bool Args::has(std::string_view sw) const {
  for (const std::string& s : switches)
    if (s == sw) return true;
  return false;
}

// Whole words are compared: for "/S /E", b goes 0, 3, 6 and the words tried are "/S" and "/E". An
// empty list has no words, so the first switch given comes back as unknown.
std::string Args::unknownSwitch(std::string_view allowed) const {
  for (const std::string& s : switches) {
    bool ok = false;
    for (size_t b = 0; b < allowed.size();) {
      size_t e = allowed.find(' ', b);
      if (e == std::string_view::npos) e = allowed.size();
      if (allowed.substr(b, e - b) == s) ok = true;
      b = e + 1;
    }
    if (!ok) return s;
  }
  return {};
}

// Switches are stored in upper case because has and unknownSwitch compare exactly; callers must
// ask for "/S", not "/s".
Args parseArgs(std::string_view tail) {
  Args a;
  a.tail = tail;
  for (std::string& w : splitArguments(tail)) {
    if (w[0] == '/')
      a.switches.push_back(dosUpper(w));
    else
      a.names.push_back(std::move(w));
  }
  return a;
}

Out::Out(int fd) : fd_(fd), tty_(::isatty(fd) == 1) {}

void Out::write(std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      buf_ += "\r\n";
    } else if (tty_ && static_cast<unsigned char>(c) >= 0x80) {
      // Only a terminal gets UTF-8; a file or pipe keeps the code page 437 byte.
      buf_ += cp437ToUtf8(static_cast<uint8_t>(c));
    } else {
      buf_ += c;
    }
  }
  // Less than 64 KB waits in the buffer, so a prompt needs its own flush before a key is awaited.
  if (buf_.size() >= 64 * 1024) flush();
}

void Out::flush() {
  size_t off = 0;
  while (off < buf_.size()) {
    ssize_t n = ::write(fd_, buf_.data() + off, buf_.size() - off);
    if (n < 0 && errno == EINTR) continue;
    // On an error the unwritten rest is dropped by the clear below, so the next flush does not
    // send it again.
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
  buf_.clear();
}

// Opens the controlling terminal because standard input may be the file or pipe the command is
// reading. Returns the byte, 0 to 255, or -1 when no key can be had.
int readKey() {
  int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  termios saved{};
  bool raw = ::tcgetattr(fd, &saved) == 0;
  if (raw) {
    // One key without echo; Ctrl+C still signals, as DOS's break check.
    termios t = saved;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
  }
  unsigned char c = 0;
  ssize_t n;
  do n = ::read(fd, &c, 1);
  while (n < 0 && errno == EINTR);
  // Terminal settings outlast the process, so they are put back, but only if they were read into
  // saved.
  if (raw) ::tcsetattr(fd, TCSANOW, &saved);
  ::close(fd);
  return n == 1 ? c : -1;
}

bool askYesNo(Out& out, std::string_view question) {
  out.write(question);
  out.flush();
  for (;;) {
    int k = readKey();
    // With no key to be had the answer is no; asking again would loop for ever.
    if (k < 0) {
      out.line();
      return false;
    }
    char c = static_cast<char>(std::toupper(k));
    if (c == 'Y' || c == 'N') {
      out.line(std::string(1, static_cast<char>(k)));
      out.flush();
      return c == 'Y';
    }
  }
}

int run(const char* name, int argc, char** argv,
        const std::function<int(Env&, const Args&)>& body) {
  // --help, --version and a refused --x under the host file name ("find"),
  // before settings or drives.
  std::string file = name, tail;
  for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (std::optional<int> done = standardOptions(file.c_str(), argc, argv, &tail)) return *done;
  Out out(STDOUT_FILENO), err(STDERR_FILENO);
  try {
    Settings settings = loadSettings();
    std::unique_ptr<Dos> dos = makeDos(settings);
    Env env{*dos, out, err};
    int level = body(env, parseArgs(tail));
    out.flush();
    return level;
  } catch (const FatalError& e) {
    // The command's own output goes out before the message about its failure.
    out.flush();
    err.line(std::string(name) + ": " + e.what());
  } catch (const std::exception& e) {
    out.flush();
    err.line(std::string(name) + ": internal error: " + e.what());
  }
  return 1;
}

int readFile(Dos& dos, const std::string& path, std::string& data) {
  int h = 0;
  int rc = dos.open(path, openmode::kRead | openmode::kDenyNone, h);
  if (rc) return rc;
  // A failed open leaves data as it was; a failed read leaves the part read so far.
  data.clear();
  char buf[64 * 1024];
  for (;;) {
    size_t got = 0;
    rc = dos.read(h, buf, sizeof buf, got);
    if (rc || got == 0) break;
    data.append(buf, got);
  }
  dos.close(h);
  return rc;
}

std::string readStdin() {
  std::string data;
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

bool readInput(Env& env, const Args& args, std::string& data) {
  if (args.names.empty()) {
    data = readStdin();
    return true;
  }
  if (int rc = readFile(env.dos, args.names[0], data)) {
    env.out.line(errorText(rc, args.names[0]));
    return false;
  }
  return true;
}

std::string errorText(int code, const std::string& name) {
  const char* what = code == doserr::kPathNotFound    ? "Path not found"
                     : code == doserr::kAccessDenied  ? "Access denied"
                     : code == doserr::kDriveNotReady ? "Drive not ready"
                     : code == doserr::kInvalidDrive  ? "Invalid drive specification"
                                                      : "File not found";
  return std::string(what) + " - " + dosUpper(name);
}

std::string copyFile(Dos& dos, const std::string& from, const std::string& target,
                     const std::string& hostName, bool durable) {
  Resolved r;
  int hin = 0;
  // A missing file or a directory is turned away here, before a temporary file exists.
  if (dos.resolve(from, r) != doserr::kOk || !r.exists || r.isDir ||
      dos.open(from, openmode::kRead | openmode::kDenyWrite, hin) != doserr::kOk)
    return "File not found";
  int hout = 0;
  if (int rc = dos.createTemp(target, hout)) {
    dos.close(hin);
    return rc == doserr::kPathNotFound ? "Path not found" : "File creation error";
  }
  const int in = dos.hostFd(hin), out = dos.hostFd(hout);
  const HostCopy copied = copyHostFile(in, out);
  // Closed before the outcome is looked at, so the returns below have just the temporary file to
  // settle.
  dos.close(hin);
  if (copied != HostCopy::Done) {
    dos.discardTemp(hout);
    return copied == HostCopy::ReadError    ? "Read error"
           : copied == HostCopy::DiskFull ? "Insufficient disk space"
                                          : "Write error";
  }
  int rc = dos.finishTemp(hout, target, hostName, nullptr, durable);
  if (rc == doserr::kDiskFull) return "Insufficient disk space";
  if (rc) return "Access denied";
  return {};
}

// A final LF starts no further line, but an empty line in between counts: "a\r\n\r\nb\n" gives
// "a", "" and "b".
std::vector<std::string> textLines(std::string_view data) {
  if (size_t z = data.find('\x1a'); z != std::string_view::npos) data = data.substr(0, z);
  std::vector<std::string> lines;
  size_t b = 0;
  while (b < data.size()) {
    size_t e = data.find('\n', b);
    std::string_view line = data.substr(b, e == std::string_view::npos ? data.npos : e - b);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    b = e == std::string_view::npos ? data.size() : e + 1;
  }
  return lines;
}

}  // namespace crv::doscmd
