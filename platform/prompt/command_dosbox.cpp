// DOS programs (machine code for the PC, not for the host) run by DOSBox, the
// x86 machine Debian ships. Each run gets a configuration of its own in a
// private temporary directory: every drive of the interpreter mounted under
// its letter, the interpreter's current drive and directories, a batch file
// on a private drive that runs the program and writes its ERRORLEVEL where
// this side reads it back. The user's own DOSBox configuration is neither read
// nor written: DOSBox is given our file and a HOME of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/dos/dosnames.h"
#include "platform/dos/tempdir.h"
#include "platform/dos/unique_fd.h"
#include "platform/host/products.h"
#include "platform/host/settings.h"
#include "platform/host/vconsole.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command_impl.h"

namespace crv {

bool isDosProgramFile(const std::string& hostPath) {
  const std::string name = dosUpper(hostPath.substr(hostPath.rfind('/') + 1));
  const bool com = name.ends_with(".COM"), exe = name.ends_with(".EXE");
  if (!com && !exe) return false;
  UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char head[4] = {};
  ssize_t n = ::read(fd.get(), head, sizeof head);
  if (n < 0) return false;
  // DOS itself goes by the header, not the extension: an MZ file is an EXE
  // program whatever its name.
  if (n >= 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M')))
    return true;
  if (!com) return false;
  if (n == 4 && std::memcmp(head,
                            "\x7f"
                            "ELF",
                            4) == 0)
    return false;
  if (n >= 2 && head[0] == '#' && head[1] == '!') return false;
  return ownProgramOfFile(hostPath) == nullptr;
}

namespace cmd {

DosMachineSettings DosMachineSettings::fromSection(
    const std::map<std::string, std::string>& section) {
  DosMachineSettings s;
  auto value = [&](const char* key) {
    auto it = section.find(key);
    return it == section.end() ? std::string() : it->second;
  };
  const std::string engine = value("engine");
  s.enabled = engine != "none";
  s.cycles = value("cycles");
  const std::string full = value("fullscreen");
  s.fullscreen = full == "yes" || full == "1" || full == "true";
  // "section.key = value": a line of DOSBox's own configuration.
  for (const auto& [key, v] : section) {
    size_t dot = key.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) continue;
    s.extra.push_back({key.substr(0, dot), key.substr(dot + 1), v});
  }
  return s;
}

namespace {

// A text as one word of a DOSBox batch line: "%" doubled, as a batch file
// would expand it.
std::string batchText(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// A volume label as DOSBox's MOUNT takes it: one word.
std::string labelWord(const std::string& label) {
  std::string out;
  for (char c : label)
    if (c != ' ' && c != '"') out += c;
  return out;
}

}  // namespace

DosMachinePlan planDosMachine(const DosMachineSettings& settings, const std::string& dir,
                              const std::string& programDos, const std::string& tail,
                              const Environment& env, bool fromPrivateDrive) {
  Dos& d = dos();
  DosMachinePlan plan;
  // The private drive: the last free letter before DOSBox's own Z:.
  for (char l = 'Y'; l >= 'D' && !plan.privateLetter; --l)
    if (!d.driveValid(l - 'A')) plan.privateLetter = l;
  if (!plan.privateLetter) return plan;
  const std::string priv = std::string(1, plan.privateLetter) + ":";
  plan.resultFile = dir + "/drive/RESULT.TXT";

  std::ostringstream conf;
  conf << "[sdl]\n"
       << "fullscreen=" << (settings.fullscreen ? "true" : "false") << "\n"
       << "mapperfile=" << dir << "/home/mapper.map\n";
  if (!settings.cycles.empty()) conf << "[cpu]\ncycles=" << settings.cycles << "\n";
  // The extra lines, grouped under their sections as DOSBox reads them.
  std::vector<std::string> sections;
  for (const auto& e : settings.extra)
    if (std::find(sections.begin(), sections.end(), e.section) == sections.end())
      sections.push_back(e.section);
  for (const std::string& sec : sections) {
    if (sec == "autoexec") continue;
    conf << "[" << sec << "]\n";
    for (const auto& e : settings.extra)
      if (e.section == sec) conf << e.key << "=" << e.value << "\n";
  }

  conf << "[autoexec]\n@ECHO OFF\n";
  std::ostringstream bat;
  bat << "@ECHO OFF\r\n";
  for (int n = 0; n < 26; ++n) {
    const Drive* drive = d.drive(n);
    if (!drive || !d.driveReady(n)) continue;
    // Each root is mounted through a link of a plain name of ours, so that
    // no character of the user's path means anything to DOSBox's MOUNT.
    plan.links.push_back({drive->root, dir + "/drives/" + drive->letter});
    conf << "MOUNT " << drive->letter << " \"" << plan.links.back().second << "\"";
    if (drive->kind == DriveKind::Floppy) conf << " -t floppy";
    if (std::string l = labelWord(drive->label); !l.empty()) conf << " -label " << l;
    conf << " >NUL\n";
    std::string cur;
    if (d.getCurrentDir(n + 1, cur) == doserr::kOk && !cur.empty())
      bat << drive->letter << ":\r\nCD \\" << batchText(cur) << "\r\n";
  }
  conf << "MOUNT " << plan.privateLetter << " \"" << dir << "/drive\" >NUL\n"
       << priv << "\nCALL " << priv << "\\RUN.BAT\nEXIT\n";

  for (const auto& [name, value] : env.all()) {
    // A value DOSBox's shell would take for a redirection is left out.
    if (value.find_first_of("<>|") != std::string::npos) continue;
    bat << "SET " << name << "=" << batchText(value) << "\r\n";
  }
  bat << static_cast<char>('A' + d.currentDrive()) << ":\r\nCLS\r\n";
  const std::string program = fromPrivateDrive ? priv + "\\" + namePart(programDos) : programDos;
  bat << batchText(program) << batchText(tail) << "\r\n";
  // IF ERRORLEVEL n holds for n and above: the first that holds, from the
  // top, is the code.
  for (int level = 255; level >= 1; --level)
    bat << "IF ERRORLEVEL " << level << " GOTO E" << level << "\r\n";
  bat << "GOTO E0\r\n";
  for (int level = 255; level >= 0; --level)
    bat << ":E" << level << "\r\nECHO " << level << ">" << priv << "\\RESULT.TXT\r\nGOTO END\r\n";
  bat << ":END\r\n";
  plan.conf = conf.str();
  plan.batch = bat.str();
  return plan;
}

bool dosboxKnowsPath(const std::string& host, const std::string& dos, const std::string& root) {
  if (!host.starts_with(root + "/") || dos.size() < 3 || dos[1] != ':') return false;
  std::string_view h = std::string_view(host).substr(root.size() + 1);
  std::string_view d = std::string_view(dos).substr(3);
  for (;;) {
    size_t hs = h.find('/'), ds = d.find('\\');
    std::string_view hn = h.substr(0, hs), dn = d.substr(0, ds);
    if (!ownsItsName(hn) || dosUpper(hn) != dn) return false;
    if (hs == std::string_view::npos || ds == std::string_view::npos) return hs == ds;
    h.remove_prefix(hs + 1);
    d.remove_prefix(ds + 1);
  }
}

namespace {

// A program of the host's PATH by its file name; "" when there is none.
std::string onHostPath(const std::string& file) {
  for (const std::string& dir : hostPathDirs()) {
    std::string f = dir + "/" + file;
    struct stat st;
    if (::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(f.c_str(), X_OK) == 0)
      return f;
  }
  return {};
}

bool graphicalSession() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return static_cast<bool>(f.flush());
}

}  // namespace

void runDosMachine(Context& ctx, const std::string& programHost, const std::string& programDos,
                   const std::string& tail) {
  Output console = Output::console();
  auto refuse = [&](const char* text) {
    console.line(text);
    ctx.lastStatus = ctx.errorLevel = 1;
  };
  const DosMachineSettings settings =
      DosMachineSettings::fromSection(settingsFileSection("dos programs"));
  if (!settings.enabled) {
    console.line("Bad command or file name");
    ctx.lastStatus = 1;
    return;
  }
  if (!graphicalSession()) return refuse("This program needs a graphical display (DOSBox)");
  const std::string dosbox = onHostPath("dosbox");
  if (dosbox.empty()) return refuse("This program needs DOSBox (Debian package dosbox)");

  TempDir tmp("crvdos");
  const std::string& dir = tmp.path();
  if (dir.empty() || ::mkdir((dir + "/home").c_str(), 0700) != 0 ||
      ::mkdir((dir + "/drive").c_str(), 0700) != 0 || ::mkdir((dir + "/drives").c_str(), 0700) != 0)
    return refuse("Insufficient memory");
  // A program whose path DOSBox would spell otherwise runs from a link on
  // the private drive, under the name the desktop shows.
  const Drive* drive = programDos.size() > 1 ? dos().drive(programDos[0] - 'A') : nullptr;
  const bool linked = !drive || !dosboxKnowsPath(programHost, programDos, drive->root);
  DosMachinePlan plan = planDosMachine(settings, dir, programDos, tail, ctx.env, linked);
  if (!plan.privateLetter) return refuse("Insufficient memory");
  if (linked) plan.links.push_back({programHost, dir + "/drive/" + namePart(programDos)});
  for (const auto& [target, link] : plan.links)
    if (::symlink(target.c_str(), link.c_str()) != 0) return refuse("Insufficient memory");
  if (!writeFile(dir + "/dosbox.conf", plan.conf) || !writeFile(dir + "/drive/RUN.BAT", plan.batch))
    return refuse("Insufficient memory");

  // DOSBox prints its banner and the sound system's complaints on its
  // standard streams; the program's own output is in its window.
  UniqueFd nul(::open("/dev/null", O_RDWR | O_CLOEXEC));
  ProgramRun run;
  run.hostPath = dosbox;
  run.argv = {"dosbox", "-conf", dir + "/dosbox.conf"};
  run.hostCwd = dir;
  run.stdoutFd = run.stderrFd = nul.get();
  run.endWithParent = true;
  // HOME is where DOSBox keeps its own configuration: one of ours, gone
  // afterwards, and so is the temporary directory the sound system's
  // libraries make their own in. The X server's key stays the user's.
  run.setEnv.push_back("HOME=" + dir + "/home");
  run.setEnv.push_back("TMPDIR=" + dir + "/home");
  if (!std::getenv("XAUTHORITY"))
    if (const char* home = std::getenv("HOME"); home && *home)
      run.setEnv.push_back(std::string("XAUTHORITY=") + home + "/.Xauthority");
  int err = 0;
  int status = runInPcScreen(run, &err);
  if (status < 0) return refuse("This program needs DOSBox (Debian package dosbox)");
  // The code the batch file wrote; a program whose window was closed
  // before it ended has none and ends as DOSBox did.
  std::ifstream result(plan.resultFile);
  int level = -1;
  if (result >> level && level >= 0 && level <= 255) status = level;
  ctx.lastStatus = ctx.errorLevel = status;
  dos().dropCaches();
  if (const auto labels = labelsInSettingsFile())
    for (const auto& [letter, label] : *labels) dos().setLabel(letter - 'A', label);
}

}  // namespace cmd
}  // namespace crv
