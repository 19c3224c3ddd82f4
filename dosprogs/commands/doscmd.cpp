#include "dosprogs/commands/doscmd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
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
  DosFile in(dos), out(dos);
  if (dos.resolve(from, r) != doserr::kOk || !r.exists || r.isDir ||
      in.open(from, openmode::kRead | openmode::kDenyWrite) != doserr::kOk)
    return "File not found";
  if (int rc = out.createTemp(target))
    return rc == doserr::kPathNotFound ? "Path not found" : "File creation error";
  const HostCopy copied = copyHostFile(dos.hostFd(in.handle()), dos.hostFd(out.handle()));
  in.close();
  if (copied != HostCopy::Done)
    return copied == HostCopy::ReadError  ? "Read error"
           : copied == HostCopy::DiskFull ? "Insufficient disk space"
                                          : "Write error";
  int rc = out.finishTemp(target, hostName, nullptr, durable);
  if (rc == doserr::kDiskFull) return "Insufficient disk space";
  if (rc) return "Access denied";
  return {};
}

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
