// The command interpreter's core: running a line (redirections, pipes), the
// interactive prompt, finding and starting programs, batch files, and the
// replacement of the running program.
#include "platform/prompt/command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/config.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/unique_fd.h"
#include "platform/host/exec.h"
#include "platform/host/products.h"
#include "platform/host/settings.h"
#include "platform/host/vconsole.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command_impl.h"
#include "platform/prompt/lineedit.h"

namespace crv {

namespace cmd {

// ---- Output

void consoleWrite(std::string_view text) {
  Console& con = pc().console;
  for (char ch : text) {
    switch (ch) {
      case '\r':
        con.locate(con.row(), 1);
        break;
      case '\n':
        con.newline();
        break;
      case '\t':
        do con.print(" ");
        while ((con.col() - 1) % 8 != 0 && con.col() < Screen::kCols);
        break;
      case '\b':
        if (con.col() > 1) con.locate(con.row(), con.col() - 1);
        break;
      case '\a':
        break;
      default:
        con.print(std::string_view(&ch, 1));
    }
  }
}

void Output::write(std::string_view text) {
  if (kind_ == kConsole) {
    consoleWrite(text);
  } else if (kind_ == kFd && !failed_) {
    pending_ += text;
    if (pending_.size() >= kBlock) flush();
  }
}

void Output::flush() {
  if (kind_ == kFd && !failed_) {
    std::string_view text = pending_;
    while (!text.empty()) {
      ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        error_ = n < 0 ? errno : ENOSPC;
        break;
      }
      text.remove_prefix(static_cast<size_t>(n));
    }
  }
  pending_.clear();
}

void PagedLines::line(const std::string& text) {
  out_.line(text);
  if (!paging_ || ++lines_ < pc().screen.rows() - 2) return;
  consoleWrite("Press any key to continue . . .");
  pc().waitKey();
  consoleWrite("\r\n");
  lines_ = 0;
  if (!continuing.empty()) {
    out_.line("(continuing " + continuing + ")");
    ++lines_;
  }
}

// ---- Environment

std::string Environment::get(const std::string& name) const {
  std::string n = dosUpper(name);
  for (auto& [k, v] : vars_)
    if (k == n) return v;
  return {};
}

void Environment::set(const std::string& name, const std::string& value) {
  std::string n = dosUpper(name);
  auto it = std::find_if(vars_.begin(), vars_.end(), [&](auto& kv) { return kv.first == n; });
  if (value.empty()) {
    if (it != vars_.end()) vars_.erase(it);
  } else if (it != vars_.end()) {
    it->second = value;
  } else {
    vars_.emplace_back(n, value);
  }
}

Environment defaultEnvironment() {
  // The home drive's letter, C: when the configuration cannot tell.
  char home = 'C';
  std::string line;
  bool empty = false;
  if (pc().dos && readConfigLine(*pc().dos, line, empty) == doserr::kOk && !line.empty() &&
      std::isalpha(static_cast<unsigned char>(line[0])))
    home = dosUpper(line.substr(0, 1))[0];
  Environment env;
  env.set("PROMPT", "$p$g");
  env.set("PATH", std::string(1, home) + ":\\CRV310");
  return env;
}

// ---- Helpers

Dos& dos() {
  return drives();
}

std::string dirPart(const std::string& path) {
  return dosDirPart(path);
}

std::string namePart(const std::string& path) {
  return dosNamePart(path);
}

std::string listSpec(const std::string& path) {
  return dosListSpec(dos(), path);
}

bool isAllFiles(const std::string& name) {
  std::string n = dosUpper(name);
  size_t dot = n.find('.');
  std::string base = n.substr(0, dot), ext = dot == std::string::npos ? "" : n.substr(dot + 1);
  auto all = [](const std::string& field, size_t width) {
    if (field.empty()) return false;
    size_t i = 0;
    for (; i < field.size(); ++i) {
      if (field[i] == '*') return true;
      if (field[i] != '?') return false;
    }
    return i >= width;
  };
  return all(base, 8) && all(ext, 3);
}

std::string criticalText(int code, const std::string& path, bool writing) {
  char drive = path.size() >= 2 && path[1] == ':'
                   ? static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))
                   : static_cast<char>('A' + dos().currentDrive());
  std::string where = std::string(writing ? " writing" : " reading") + " drive " + drive;
  switch (code) {
    case doserr::kWriteProtect:
      return "Write protect error" + where;
    case doserr::kDriveNotReady:
      return "Not ready" + where;
    case doserr::kGeneralFailure:
      return "General failure" + where;
    default:
      return {};
  }
}

int findAll(const std::string& spec, uint8_t mask, std::vector<Entry>& out) {
  return findEntries(dos(), spec, mask, out);
}

std::string applyPattern(const std::string& pattern, const std::string& name) {
  auto split = [](const std::string& s) {
    size_t dot = s.find('.');
    return std::pair{s.substr(0, dot),
                     dot == std::string::npos ? std::string() : s.substr(dot + 1)};
  };
  // Quotes around a pattern ("*.bak") group it and hold no place of a field.
  std::string p = dosUpper(pattern);
  std::erase(p, '"');
  auto [pb, pe] = split(p);
  auto [nb, ne] = split(dosUpper(name));
  auto field = [](const std::string& p, const std::string& n) {
    std::string r;
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i] == '*') {
        if (i < n.size()) r += n.substr(i);
        break;
      }
      if (p[i] == '?') {
        if (i < n.size()) r += n[i];
      } else {
        r += p[i];
      }
    }
    return r;
  };
  std::string b = field(pb, nb), e = field(pe, ne);
  return e.empty() ? b : b + "." + e;
}

std::vector<std::string> hostPathDirs() {
  const char* p = std::getenv("PATH");
  const std::string path = p ? p : "/usr/bin:/bin";
  std::vector<std::string> dirs;
  for (size_t b = 0; b <= path.size();) {
    size_t e = path.find(':', b);
    if (e == std::string::npos) e = path.size();
    if (e > b && path[b] == '/') dirs.push_back(path.substr(b, e - b));
    b = e + 1;
  }
  return dirs;
}

}  // namespace cmd

namespace {

using cmd::Context;
using cmd::Output;

// ---- Arguments of host programs

}  // namespace

std::vector<std::string> programArguments(std::string_view tail, bool dosProgram) {
  std::vector<std::string> args = tailToArgv(tail);
  if (dosProgram) return args;
  if (!args.empty() && dosUpper(args[0]) == "/HOST") {
    args.erase(args.begin());
    return args;
  }
  Dos& d = cmd::dos();
  std::string cwd = d.hostCurrentDir(d.currentDrive());
  for (std::string& a : args) {
    // No shell reads the quotes around a name with blanks: they go here.
    std::erase(a, '"');
    // A drive alone ("C:") stays: to a host program it is no file. A word
    // starting with "/" is a switch to DOS and a host path to Linux, never
    // a DOS file name.
    if (a.empty() || a[0] == '-' || a[0] == '/' || hasWildcards(a) ||
        a.find_first_not_of('.') == std::string::npos || (a.size() == 2 && a[1] == ':'))
      continue;
    Resolved r;
    if (d.resolve(a, r) != doserr::kOk || !r.exists || !r.device.empty()) continue;
    // Already the host's own name of it, relative to where the program starts.
    if (a.find_first_of("\\:") == std::string::npos && r.host == cwd + "/" + a) continue;
    a = r.host;
  }
  return args;
}

namespace {

// ---- Finding programs

struct Program {
  std::string host;  // the file to execute or read
  bool batch = false;
  // Found by a DOS program name (NAME.COM, NAME.EXE) in a DOS directory:
  // a program of the DOS installation, which takes DOS paths. Everything
  // else (host PATH, bare host names, scripts) is a host program.
  bool dos = false;
  // DOS machine code (isDosProgramFile): run by the DOS machine under its
  // DOS path, never executed by the host.
  bool machine = false;
  std::string dosPath = {};  // "C:\\GAMES\\X.COM", for a machine program
};

bool executableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool readableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The program a DOS name stands for in one host directory: a host name with
// the same base name in any case, bare or with .COM, .EXE or .BAT, tried in
// DOS's order. A name with another extension is no program. Batch files
// count only where DOS files are (not on the host's PATH).
bool findInHostDir(const std::string& hostDir, const std::string& dosName, Program& out,
                   bool batches = true) {
  std::string n = dosUpper(dosName);
  size_t dot = n.rfind('.');
  std::string base = n.substr(0, dot), ext = dot == std::string::npos ? "" : n.substr(dot + 1);
  if (base.empty()) return false;
  if (!ext.empty() && ext != "COM" && ext != "EXE" && ext != "BAT") return false;
  UniqueDir d(::opendir(hostDir.c_str()));
  if (!d) return false;
  // Candidates by rank: .COM 0, .EXE 1, .BAT 2, no extension 3.
  std::string best[4];
  while (dirent* e = ::readdir(d.get())) {
    std::string h = dosUpper(e->d_name);
    size_t hd = h.rfind('.');
    std::string hb = h.substr(0, hd), he = hd == std::string::npos ? "" : h.substr(hd + 1);
    int rank = -1;
    if (hb == base && (ext.empty() || he == ext)) {
      rank = he == "COM" ? 0 : he == "EXE" ? 1 : he == "BAT" ? 2 : he.empty() ? 3 : -1;
    } else if (h == base && !ext.empty() && ext != "BAT") {
      rank = 3;  // "CRVAP.EXE" asked for, the host file is "crvap"
    }
    if (rank == 2 && !batches) rank = -1;
    if (rank >= 0 && best[rank].empty()) best[rank] = e->d_name;
  }
  d.reset();
  for (int rank = 0; rank < 4; ++rank) {
    if (best[rank].empty()) continue;
    std::string path = hostDir + "/" + best[rank];
    if (rank == 2) {
      if (readableFile(path)) {
        out = {path, true};
        return true;
      }
    } else if (rank < 2 && batches && readableFile(path) && isDosProgramFile(path)) {
      out = {path, false, true, true};
      return true;
    } else if (executableFile(path)) {
      out = {path, false, rank < 2 && batches};
      return true;
    }
  }
  return false;
}

bool startsWithShebang(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char two[2];
  return fd.get() >= 0 && ::read(fd.get(), two, 2) == 2 && two[0] == '#' && two[1] == '!';
}

std::string hostDirOf(const std::string& dosDir) {
  Resolved r;
  std::string d = dosDir.empty() ? "." : dosDir;
  if (cmd::dos().resolve(d, r) != doserr::kOk || !r.exists || !r.isDir || !r.device.empty())
    return {};
  return r.host;
}

// The program a DOS name stands for in a DOS directory: first the names DOS
// itself would try (NAME.COM, NAME.EXE, NAME.BAT, or the name as given),
// through the drive layer so that short aliases of long host names work; then
// host names DOS could not have made, such as "crvap" for CRVAP.EXE.
bool findInDosDir(const std::string& dosDir, const std::string& dosName, Program& out) {
  std::string n = dosUpper(dosName);
  size_t dot = n.rfind('.');
  std::string ext = dot == std::string::npos ? "" : n.substr(dot + 1);
  std::string prefix = dosDir;
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':')
    prefix += '\\';
  if (!ext.empty() && ext != "COM" && ext != "EXE" && ext != "BAT") {
    // A host script named with its extension ("MK.SH") is a program when
    // it may be executed and starts with "#!"; the kernel runs its interpreter.
    Resolved r;
    if (cmd::dos().resolve(prefix + n, r) != doserr::kOk || !r.exists || r.isDir ||
        !r.device.empty() || !executableFile(r.host) || !startsWithShebang(r.host))
      return false;
    out = {r.host, false};
    return true;
  }
  std::vector<std::string> tries;
  if (ext.empty()) {
    tries = {n + ".COM", n + ".EXE", n + ".BAT"};
  } else {
    tries = {n};
  }
  for (auto& t : tries) {
    Resolved r;
    if (cmd::dos().resolve(prefix + t, r) != doserr::kOk || !r.exists || r.isDir ||
        !r.device.empty())
      continue;
    const bool batch = t.ends_with(".BAT");
    // A DOS program copied onto a drive need not be executable to the host:
    // what it holds makes it one.
    if (!batch && readableFile(r.host) && isDosProgramFile(r.host)) {
      out = {r.host, false, true, true, r.dos};
      return true;
    }
    if (batch ? readableFile(r.host) : executableFile(r.host)) {
      out = {r.host, batch, !batch};
      return true;
    }
  }
  std::string host = hostDirOf(dosDir);
  if (host.empty() || !findInHostDir(host, dosName, out)) return false;
  if (out.machine) {
    // Found by its host name: the machine knows it by the DOS name the
    // drive layer gives that entry.
    std::string p;
    if (cmd::dos().entryNamed(dosDir.empty() ? "." : dosDir,
                              out.host.substr(out.host.rfind('/') + 1), p) != doserr::kOk)
      return false;
    out.dosPath = p;
  }
  return true;
}

// Where a command word leads: a path names its directory; a bare name is
// looked for in the current directory, on the DOS PATH, among the product's
// own programs and on the host's PATH.
bool findProgram(const Context& ctx, const std::string& word, Program& out) {
  std::string dir = cmd::dirPart(word), name = cmd::namePart(word);
  if (name.empty() || hasWildcards(name)) return false;
  if (!dir.empty()) return findInDosDir(dir, name, out);
  std::vector<std::string> dosDirs{""};
  std::string path = ctx.env.get("PATH");
  for (size_t b = 0; b <= path.size();) {
    size_t e = path.find(';', b);
    if (e == std::string::npos) e = path.size();
    std::string p = path.substr(b, e - b);
    if (!p.empty()) dosDirs.push_back(p);
    b = e + 1;
  }
  for (auto& d : dosDirs)
    if (findInDosDir(d, name, out)) return true;
  // The product's programs beside this one, and only those: the directory
  // may hold other things.
  if (std::string own = ownProgramPath(name); !own.empty()) {
    out = {own, false};
    return true;
  }
  for (const std::string& p : cmd::hostPathDirs())
    if (findInHostDir(p, name, out, false)) return true;
  return false;
}

// ---- Running lines

// Open a redirection's target on the host. Devices: NUL discards, CON is the
// screen. Returns false with the DOS message when it cannot be opened.
bool openRedirection(const std::string& name, bool output, bool append, UniqueFd& fd, bool& isNul,
                     bool& isCon, std::string& message) {
  isNul = isCon = false;
  if (isNulDevice(name)) {
    isNul = true;
    return true;
  }
  Resolved r;
  int rc = cmd::dos().resolve(name, r);
  if (rc == doserr::kOk && r.device == "NUL") {
    isNul = true;
    return true;
  }
  if (rc == doserr::kOk && r.device == "CON") {
    isCon = true;
    return true;
  }
  if (name.empty() || rc != doserr::kOk || !r.device.empty() || hasWildcards(r.dos)) {
    message = output ? "File creation error" : "File not found";
    return false;
  }
  if (!output) {
    if (!r.exists || r.isDir) {
      message = "File not found";
      return false;
    }
    fd = UniqueFd(::open(r.host.c_str(), O_RDONLY | O_CLOEXEC));
  } else {
    uint8_t a = 0;
    if (r.isDir ||
        (r.exists && cmd::dos().getAttributes(name, a) == doserr::kOk && (a & attr::kReadOnly))) {
      message = "Access denied";
      return false;
    }
    if (!r.exists) {
      // A new file is made through the drive layer, so that it gets its DOS
      // name and attributes.
      if (DosFile made(cmd::dos()); made.create(name, 0) != doserr::kOk) {
        message = "File creation error";
        return false;
      }
      cmd::dos().resolve(name, r);
    }
    // Through the drive layer's own check first: a file it would not let
    // a program write (one sharing its data with a file off the drive) is
    // not written here either.
    if (DosFile check(cmd::dos()); check.open(name, openmode::kWrite) != doserr::kOk) {
      message = "Access denied";
      return false;
    }
    fd = UniqueFd(::open(r.host.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC)));
  }
  if (fd.get() < 0) {
    message = output ? "File creation error" : "File not found";
    return false;
  }
  return true;
}

UniqueFd tempFile() {
  const char* t = std::getenv("TMPDIR");
  std::string tmpl = std::string(t && *t ? t : "/tmp") + "/crvpipe-XXXXXX";
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(tmpl.c_str());
  return UniqueFd(fd);
}

}  // namespace

namespace cmd {

void Interpreter::runLine(const std::string& line, bool pipes, bool calling) {
  ctx_.clearedScreen = false;
  std::vector<CommandPart> parts = parseCommandLine(line, pipes);
  if (parts.empty()) return;
  Output console = Output::console();
  // DOS joins the commands of a pipe through temporary files, one after the
  // other; so does this, which keeps every command an ordinary run.
  UniqueFd pipeIn;
  for (size_t i = 0; i < parts.size() && !ctx_.exitRequested; ++i) {
    const CommandPart& p = parts[i];
    if (p.word.empty() && parts.size() > 1) {
      console.line("Syntax error");
      return;
    }
    UniqueFd inFd, outFd;
    bool inNul = false, outNul = false, inCon = false, outCon = false;
    std::string msg;
    if (!p.input.empty()) {
      if (!openRedirection(p.input, false, false, inFd, inNul, inCon, msg)) {
        console.line(msg);
        return;
      }
    } else if (pipeIn.get() >= 0) {
      ::lseek(pipeIn.get(), 0, SEEK_SET);
      inFd = std::move(pipeIn);
    }
    if (!p.output.empty()) {
      if (!openRedirection(p.output, true, p.append, outFd, outNul, outCon, msg)) {
        console.line(msg);
        return;
      }
    } else if (i + 1 < parts.size()) {
      outFd = tempFile();
      if (outFd.get() < 0) {
        console.line("Intermediate file error during pipe");
        return;
      }
    }
    UniqueFd nulFd;
    if (inNul || outNul) nulFd = UniqueFd(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int in = inNul ? nulFd.get() : inFd.get();
    int outHost = outNul ? nulFd.get() : outFd.get();
    Output out = outNul ? Output::null() : outHost >= 0 ? Output::fd(outHost) : Output::console();
    runPart(p, in, outHost, out, calling && i == 0);
    out.flush();
    // What the file could not take is lost: that is said, not passed over.
    if (out.failed())
      console.line(out.error() == ENOSPC || out.error() == EDQUOT ? "Insufficient disk space"
                                                                  : "Write fault error");
    if (i + 1 < parts.size() && p.output.empty()) pipeIn = std::move(outFd);
  }
}

void Interpreter::runPart(const CommandPart& part, int inFd, int outFd, Output& out, bool calling) {
  std::string word = dosUpper(part.word);
  // A bare drive letter and colon selects the drive.
  if (word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0])) &&
      part.tail.find_first_not_of(" \t") == std::string::npos) {
    int n = word[0] - 'A';
    if (!cmd::dos().driveValid(n)) {
      Output::console().line(cmd::kInvalidDriveText);
    } else {
      cmd::dos().selectDrive(n);
    }
    return;
  }
  if (cmd::runInternal(ctx_, word, part.tail, out)) {
    ctx_.lastStatus = 0;
    return;
  }
  Program prog;
  if (!findProgram(ctx_, part.word, prog)) {
    Output::console().line("Bad command or file name");
    ctx_.lastStatus = 1;
    return;
  }
  if (prog.batch) {
    std::vector<std::string> args = splitArguments(part.tail);
    args.insert(args.begin(), part.word);
    if (ctx_.batch && !calling) {
      // Named without CALL from a batch file: DOS goes on in the new file
      // and never comes back to this one.
      ctx_.batch->chained = true;
      ctx_.batch->ended = true;
      ctx_.batch->chainHost = prog.host;
      ctx_.batch->chainArgs = std::move(args);
      return;
    }
    runBatch(prog.host, args);
    return;
  }
  if (prog.machine) {
    runDosMachine(ctx_, prog.host, prog.dosPath, part.tail);
    return;
  }
  const OwnProgram* own = ownProgramOfFile(prog.host);
  runProgram(prog.host, prog.dos || own, own, part, inFd, outFd);
}

void Interpreter::runProgram(const std::string& host, bool dosWords, const OwnProgram* own,
                             const CommandPart& part, int inFd, int outFd) {
  ProgramRun run;
  run.hostPath = host;
  run.argv = crv::programArguments(part.tail, dosWords);
  run.argv.insert(run.argv.begin(), host.substr(host.rfind('/') + 1));
  run.hostCwd = cmd::dos().hostCurrentDir(cmd::dos().currentDrive());
  run.stdinFd = inFd;
  run.stdoutFd = outFd;
  // The line programs (our DOS's utilities and commands) print into the
  // terminal as it stands and need no hand-over.
  run.handScreen = own && own->kind != ProgramKind::DosUtility;
  int err = 0;
  int status = runInPcScreen(run, &err);
  if (status < 0) {
    Output::console().line(err == EACCES ? "Access denied" : "Bad command or file name");
    ctx_.lastStatus = 1;
    return;
  }
  ctx_.lastStatus = ctx_.errorLevel = status;
  // What the program did to the files is news to the drive layer's caches,
  // and a label it stored (Set Volume) to DIR and VOL from now on: the
  // labels are read again from the settings file, once per program run.
  cmd::dos().dropCaches();
  if (const auto labels = labelsInSettingsFile())
    for (const auto& [letter, label] : *labels) cmd::dos().setLabel(letter - 'A', label);
  // A program broken off with Ctrl+C inside a batch file asks, as DOS does
  // (the terminal's line discipline has echoed the "^C").
  if (status == 128 + SIGINT && ctx_.batch) askTerminate(/*showBreak=*/false);
}

std::string Interpreter::promptText() {
  std::string p = ctx_.env.get("PROMPT");
  if (p.empty()) p = "$n$g";
  std::string out;
  Dos& d = cmd::dos();
  std::string drive(1, static_cast<char>('A' + d.currentDrive()));
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '$' || i + 1 == p.size()) {
      out += p[i];
      continue;
    }
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[++i])));
    std::string cur;
    switch (c) {
      case 'p':
        d.getCurrentDir(0, cur);
        out += drive + ":\\" + cur;
        break;
      case 'n':
        out += drive;
        break;
      case 'g':
        out += '>';
        break;
      case 'l':
        out += '<';
        break;
      case 'b':
        out += '|';
        break;
      case 'q':
        out += '=';
        break;
      case '$':
        out += '$';
        break;
      case '_':
        out += "\r\n";
        break;
      case 'd':
        out += dosDateText(pc().clock.now());
        break;
      case 't': {
        DateTime t = pc().clock.now();
        char b[16];
        std::snprintf(b, sizeof b, "%2d:%02d:%02d.%02d", t.hour, t.minute, t.second,
                      static_cast<int>(pc().clock.hostMs() % 1000 / 10));
        out += b;
        break;
      }
      case 'v': {
        int major = 0, minor = 0;
        Dos::version(major, minor);
        out += "DOS Version " + std::to_string(major) + "." + (minor < 10 ? "0" : "") +
               std::to_string(minor);
        break;
      }
      case 'h':
        if (!out.empty()) out.pop_back();  // a backspace: the character before goes
        break;
      case 'e':
        break;  // no escape sequences on the PC screen
      default:
        break;
    }
  }
  return out;
}

void Interpreter::prompt() {
  bool first = true;
  while (!ctx_.exitRequested) {
    if (!first && !ctx_.clearedScreen) {
      if (pc().console.col() != 1) cmd::consoleWrite("\r\n");
      cmd::consoleWrite("\r\n");
    }
    first = false;
    std::string shown = ctx_.echo ? promptText() : std::string();
    cmd::consoleWrite(shown);
    std::string line;
    if (!readCommandLine(shown, line)) {
      ctx_.clearedScreen = false;  // Ctrl+C: "^C" and a fresh prompt below
      continue;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) {
      first = true;  // an empty line just gives the prompt again
      continue;
    }
    runLine(line);
  }
}

}  // namespace cmd

int runCommand(const std::string& line) {
  cmd::Context ctx;
  ctx.env = cmd::defaultEnvironment();
  cmd::Interpreter interp(ctx);
  if (line.find_first_not_of(" \t") == std::string::npos) {
    interp.prompt();
  } else {
    interp.runLine(line, /*pipes=*/false);
  }
  return ctx.lastStatus;
}

void replaceProgram(const std::string& dosProgramPath, const std::vector<std::string>& args) {
  std::string dir = cmd::dirPart(dosProgramPath), name = cmd::namePart(dosProgramPath);
  std::string shown = dosUpper(dosProgramPath);
  std::string hostDir = hostDirOf(dir);
  if (hostDir.empty()) throw FatalError("Path not found - " + shown);
  Program prog;
  if (!findInDosDir(dir, name, prog) || prog.batch) throw FatalError("File not found - " + shown);
  std::vector<std::string> argv{prog.host.substr(prog.host.rfind('/') + 1)};
  argv.insert(argv.end(), args.begin(), args.end());
  // The program starts in the DOS current directory.
  int e = replaceImage(prog.host, argv, cmd::dos().hostCurrentDir(cmd::dos().currentDrive()));
  throw FatalError(std::string(e == ENOENT ? "File not found - " : "Bad command or file name - ") +
                   shown);
}

}  // namespace crv
