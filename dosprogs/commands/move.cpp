// MOVE: files to another directory or drive, or a file or directory to a
// new name. Into a directory each file keeps its host name, long ones too;
// an existing file is replaced only when the user says so (or /Y).
#include <cstdio>

#include "dosprogs/commands/commands.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"

namespace crv::doscmd {

namespace {

// "Overwrite X (Yes/No/All)?": 'Y', 'N' or 'A'.
char askOverwrite(Env& env, const std::string& name) {
  const int k = env.out.choose("Overwrite " + name + " (Yes/No/All)?", "YNA");
  return k < 0 ? 'N' : static_cast<char>(k);
}

// Move a file into a directory under its host name (hostName), or to a new
// DOS name (hostName empty): a rename of the host paths the drive layer
// resolved when they share a file system, else a copy made durable and then
// the source's deletion.
std::string moveFile(Dos& dos, const Resolved& src, const std::string& toHost,
                     const std::string& toDos, const std::string& hostName) {
  const HostRename renamed = renameHost(src.host, toHost);
  if (renamed == HostRename::Done) return {};
  if (renamed != HostRename::OtherFileSystem)
    return renamed == HostRename::SourceGone ? "Unable to open source" : "Permission denied";
  if (std::string why = copyFile(dos, src.dos, toDos, hostName, /*durable=*/true); !why.empty())
    return why;
  dos.setAttributes(src.dos, 0);
  return dos.remove(src.dos) == doserr::kOk ? "" : "Permission denied";
}

}  // namespace

int MOVE(Env& env, const Args& args) {
  bool ask = true;
  for (const std::string& s : args.switches) {
    if (s == "/Y")
      ask = false;
    else if (s == "/-Y")
      ask = true;
    else {
      env.out.line("Invalid switch - " + s);
      return 1;
    }
  }
  if (args.names.size() < 2) {
    env.out.line("Required parameter missing");
    return 1;
  }
  std::string destName = args.names.back();
  Resolved dest;
  if (env.dos.resolve(destName, dest) != doserr::kOk || !dest.device.empty()) {
    env.out.line("Invalid path");
    return 1;
  }
  std::vector<std::string> sources;
  for (size_t i = 0; i + 1 < args.names.size(); ++i) {
    const std::string& n = args.names[i];
    if (!hasWildcards(dosNamePart(n))) {
      sources.push_back(n);
      continue;
    }
    std::vector<DosEntry> found;
    if (findEntries(env.dos, n, 0, found) == doserr::kOk)
      for (const DosEntry& e : found) sources.push_back(dosDirPart(n) + e.name);
  }
  if (sources.empty()) {
    env.out.line(errorText(doserr::kFileNotFound, args.names[0]));
    return 1;
  }
  bool intoDir = dest.exists && dest.isDir;
  if (!intoDir && sources.size() > 1) {
    env.out.line("Cannot move multiple files to a single file");
    return 1;
  }
  int level = 0;
  for (const std::string& s : sources) {
    Resolved src;
    if (env.dos.resolve(s, src) != doserr::kOk || !src.exists || !src.device.empty()) {
      env.out.line(dosUpper(s) + " => " + dosUpper(destName) + " [Unable to open source]");
      level = 1;
      continue;
    }
    std::string toHost = intoDir ? dest.host + "/" + src.hostName() : dest.host;
    std::string toDos =
        intoDir ? (dest.dos.back() == '\\' ? dest.dos : dest.dos + "\\") + dosNamePart(src.dos)
                : dest.dos;
    std::string shown = src.dos + " => " + toDos;
    if (src.isDir && (intoDir || src.drive != dest.drive)) {
      // DOS moves a directory only to a new name on the same drive.
      env.out.line(shown + " [Permission denied]");
      level = 1;
      continue;
    }
    if (toHost == src.host) {
      env.out.line(shown + " [ok]");
      continue;
    }
    HostStat st;
    if (hostEntry(toHost, st)) {
      if (st.dir) {
        env.out.line(shown + " [Permission denied]");
        level = 1;
        continue;
      }
      if (ask) {
        char a = askOverwrite(env, toDos);
        if (a == 'N') continue;
        if (a == 'A') ask = false;
      }
    }
    std::string why;
    if (!intoDir && src.drive == dest.drive) {
      // A new name typed: the drive layer gives it its DOS form.
      if (hostEntry(toHost, st)) env.dos.remove(toDos);
      int rc = env.dos.rename(src.dos, toDos);
      if (rc) why = rc == doserr::kAccessDenied ? "Permission denied" : "Unable to open source";
    } else {
      why = moveFile(env.dos, src, toHost, toDos, intoDir ? src.hostName() : std::string());
    }
    env.out.line(shown + (why.empty() ? " [ok]" : " [" + why + "]"));
    if (!why.empty()) level = 1;
  }
  return level;
}

}  // namespace crv::doscmd
