/*
 * Prepares the home directory and links the programs into it. LINKPROGS goes through steps that
 * rest on each other: the configuration file, the drive it names, the home directory there, then
 * the links. With install true, makeConfig and makeDir create what is absent and add a line on the
 * outcome. INSTALLCMD prints the lines and turns a false result into exit status 1.
 */
#include "shell/install.h"

#include <cctype>
#include <cstdio>

#include "kit/miscops.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/host/products.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"

namespace crv {

namespace {

constexpr const char* kConfig = "C:\\CRV.CFG";

bool makeConfig(std::vector<std::string>& lines) {
  Dos& dos = drives();
  // Drives count from 0 for A, so 2 is C.
  if (!dos.driveValid(2)) {
    lines.push_back("Invalid drive specification - C: holds CRV.CFG; map a drive C first");
    return false;
  }
  DosFile file(dos);
  int rc = file.createNew(kConfig, 0);
  if (rc == doserr::kOk) {
    size_t done = 0;
    rc = dos.write(file.handle(), "C\r\n", 3, done);
    // The file is closed even after a failed write; the close error counts only when the write
    // succeeded, so the first failure is reported.
    int closed = file.close();
    if (rc == doserr::kOk) rc = closed;
  }
  if (rc != doserr::kOk) {
    lines.push_back(std::string(kConfig) + ": " + dosErrorText(rc));
    return false;
  }
  lines.push_back(std::string("Made ") + kConfig + ": the home drive is C:");
  return true;
}

bool makeDir(const std::string& dir, std::vector<std::string>& lines) {
  Resolved r;
  // A directory already there is a success without a line.
  if (drives().resolve(dir, r) == doserr::kOk && r.exists && r.isDir) return true;
  int rc = drives().makeDir(dir);
  if (rc != doserr::kOk) {
    lines.push_back(dir + ": " + dosErrorText(rc));
    return false;
  }
  lines.push_back("Made " + dir);
  return true;
}

}  // namespace

bool LINKPROGS(bool install, std::vector<std::string>& lines) {
  Dos& dos = drives();
  Resolved cfg;
  bool haveConfig = dos.resolve(kConfig, cfg) == doserr::kOk && cfg.exists && !cfg.isDir;
  // Without install a missing file ends the call here, with no line added.
  if (!haveConfig && (!install || !makeConfig(lines))) return false;
  std::string drive;
  READCFG(drive);
  // A lower-case letter is accepted: 'd' becomes 'D' - 'A' = 3.
  if (drive.empty() || !dos.driveValid(std::toupper(static_cast<unsigned char>(drive[0])) - 'A')) {
    lines.push_back(std::string(kConfig) + " names drive \"" + drive +
                    "\": Invalid drive specification");
    return false;
  }
  const std::string home = std::string(1, drive[0]) + ":\\CRV310";
  // && stops at the first failure, so DATA is not tried without its parent.
  if (install && !(makeDir(home, lines) && makeDir(home + "\\DATA", lines))) return false;
  Resolved r;
  if (dos.resolve(home, r) != doserr::kOk || !r.exists || !r.isDir) {
    if (install) lines.push_back(home + ": Path not found");
    return false;
  }
  // Missing and Failed clear this; a user's own file (Kept) does not.
  bool ok = true;
  for (const LinkResult& link : linkHomePrograms(r.host)) {
    std::string name = r.dos + "\\" + link.name;
    switch (link.outcome) {
      case LinkOutcome::Linked:
        lines.push_back("Linked " + name);
        break;
      case LinkOutcome::Present:
        if (install) lines.push_back("Present " + name);
        break;
      case LinkOutcome::Kept:
        lines.push_back("Kept " + name + " (a file of your own; not replaced)");
        break;
      case LinkOutcome::Missing:
        if (install) lines.push_back("Missing " + link.name + ": not beside this program");
        ok = false;
        break;
      case LinkOutcome::Failed:
        lines.push_back("Cannot link " + name);
        ok = false;
        break;
    }
  }
  return ok;
}

void INSTALLCMD() {
  std::vector<std::string> lines;
  bool ok = LINKPROGS(true, lines);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (!ok) throw ProgramExit{1};
}

}  // namespace crv
