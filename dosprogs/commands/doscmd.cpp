/*
 * Gives the external commands their common start and their ways to read, split and copy text and
 * files. run leaves the session to runLineProgram and passes the body an Env and the split tail.
 * Input can be taken whole through readInput, or streamed: openInput picks the source, Input fills
 * blocks from it and LineReader cuts those into lines. The streaming path reports a failed read by
 * its DOS code, so the caller must check LineReader's error after the last line.
 */
#include "dosprogs/commands/doscmd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos/dosfile.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/prompt/command.h"

namespace crv::doscmd {

bool Args::has(std::string_view sw) const {
  for (const std::string& s : switches)
    if (s == sw) return true;
  return false;
}

// A switch must equal a whole word of the list, so "/+3" is not accepted by a list that holds
// "/+".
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

int run(const char* name, int argc, char** argv,
        const std::function<int(Env&, const Args&)>& body) {
  return runLineProgram(name, argc, argv, LineStyle::Command, 1,
                        [&](LineSession& s, const std::string& tail) {
                          // Env holds references into the session, so a body must not keep it
                          // after returning.
                          Env env{s.dos, s.con, s.err};
                          return body(env, parseArgs(tail));
                        });
}

bool readInput(Env& env, const Args& args, std::string& data) {
  if (args.names.empty()) {
    data = readStandardInput();
    return true;
  }
  if (int rc = readWholeFile(env.dos, args.names[0], data, kFilterRead)) {
    env.out.line(errorText(rc, args.names[0]));
    return false;
  }
  return true;
}

bool openInput(Env& env, const Args& args, Input& in) {
  // An Input that was never opened reads standard input, so there is nothing to do.
  if (args.names.empty()) return true;
  if (int rc = in.open(args.names[0])) {
    env.out.line(errorText(rc, args.names[0]));
    return false;
  }
  return true;
}

int Input::open(const std::string& path) {
  return file_.open(path, kFilterRead);
}

// A file is read until n bytes are in, so a short count means its end; FC's binary comparison
// relies on this. Standard input gives one block per call, which may be short before the end.
// After an error got still counts the bytes that arrived.
int Input::read(char* buf, size_t n, size_t& got) {
  got = 0;
  if (!file_.isOpen()) {
    got = readStandardInputBlock(buf, n);
    return 0;
  }
  while (got < n) {
    size_t k = 0;
    if (int rc = dos_.read(file_.handle(), buf + got, n - got, k)) return rc;
    if (k == 0) break;
    got += k;
  }
  return 0;
}

bool LineReader::next(std::string_view& line) {
  for (;;) {
    const char* at = buf_.data() + pos_;
    if (const void* nl = std::memchr(at, '\n', end_ - pos_)) {
      const size_t len = static_cast<size_t>(static_cast<const char*>(nl) - at);
      line = std::string_view(at, len);
      pos_ += len + 1;
    } else if (ended_) {
      // A last line without an LF is still handed out, once; an empty remainder is no line.
      if (pos_ == end_) return false;
      line = std::string_view(at, end_ - pos_);
      pos_ = end_;
    } else {
      if (!refill()) return false;
      continue;
    }
    // Done only once the line is whole, because its CR and LF may arrive in different blocks.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
}

bool LineReader::refill() {
  // The unfinished line moves to the front; a line longer than the buffer
  // makes it grow.
  std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  // Room for the kept part plus a full block: with a block of 4 and 3 bytes kept, a buffer of 4
  // grows to 7. Views handed out earlier are invalid from here on.
  if (buf_.size() < end_ + block_) buf_.resize(end_ + block_);
  size_t got = 0;
  if (int rc = in_.read(buf_.data() + end_, block_, got)) {
    error_ = rc;
    ended_ = true;
    pos_ = end_;  // a line cut short by the error is no line
    return false;
  }
  // The text ends at a Ctrl-Z.
  if (const void* z = std::memchr(buf_.data() + end_, '\x1a', got)) {
    // Only the bytes before the Ctrl-Z count, and ended_ keeps next from reading past it.
    got = static_cast<size_t>(static_cast<const char*>(z) - (buf_.data() + end_));
    ended_ = true;
  }
  // Only an empty read marks the end, since a short one may be just a line from the keyboard. next
  // then goes round again and hands out what is left.
  if (got == 0) ended_ = true;
  end_ += got;
  return true;
}

std::string errorText(int code, const std::string& name) {
  return errorWords(code) + " - " + dosUpper(name);
}

std::string errorWords(int code) {
  // DOS numbers its read fault 11 above write protect.
  constexpr int kReadFault = doserr::kWriteProtect + 11;
  const char* what = code == doserr::kPathNotFound     ? "Path not found"
                     : code == doserr::kAccessDenied   ? "Access denied"
                     : code == doserr::kDriveNotReady  ? "Drive not ready"
                     : code == doserr::kInvalidDrive   ? "Invalid drive specification"
                     : code == doserr::kGeneralFailure ? "General failure"
                     : code == kReadFault              ? "Read fault"
                                                       : "File not found";
  return what;
}

std::string copyFile(Dos& dos, const std::string& from, const std::string& target,
                     const std::string& hostName, bool durable) {
  Resolved r;
  DosFile in(dos), out(dos);
  if (dos.resolve(from, r) != doserr::kOk || !r.exists || r.isDir ||
      in.open(from, openmode::kRead | openmode::kDenyWrite) != doserr::kOk)
    return "File not found";
  if (int rc = out.createTemp(target))
    return rc == doserr::kPathNotFound ? "Path not found" : "File creation error";
  const HostCopy copied = copyHostFile(dos.hostFd(in.handle()), dos.hostFd(out.handle()));
  // The source is no longer needed, whether the copy succeeded or not.
  in.close();
  if (copied != HostCopy::Done)
    return copied == HostCopy::ReadError  ? "Read error"
           : copied == HostCopy::DiskFull ? "Insufficient disk space"
                                          : "Write error";
  // Reached only after a complete copy; until then the target has not been replaced.
  int rc = out.finishTemp(target, hostName, nullptr, durable);
  if (rc == doserr::kDiskFull) return "Insufficient disk space";
  if (rc) return "Access denied";
  return {};
}

// Cuts at the first Ctrl-Z before splitting, so "a\nb\x1a" followed by more text gives just "a"
// and "b". The lines are copies and may outlive data.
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
