#include "dosprogs/scan/scan.h"

#include <clamav.h>

#include <cstdlib>
#include <memory>

#include "dosprogs/utilities/dostree.h"
#include "platform/host/settings.h"
#include "platform/host/terminal.h"

namespace crv {

namespace {

constexpr int kInfected = 1, kCannotScan = 2;

// The engine's own messages would land between our lines; its verdicts are
// what the report shows.
void quiet(enum cl_msg, const char*, const char*, void*) {}

struct EngineFree {
  void operator()(cl_engine* e) const { cl_engine_free(e); }
};

}  // namespace

std::string scanDatabase(const Settings* settings) {
  if (const char* env = std::getenv("CORVELLE_SCAN_DB"); env && *env) return env;
  if (settings) {
    std::string s = settings->get("scan", "database");
    if (!s.empty()) return s;
  }
  return cl_retdbdir();
}

namespace {

int scanAll(UtilContext& u, const UtilArgs& args) {
  if (args.words.empty()) {
    u.con.line("Usage: SCAN drive: [drive: ...]  or  SCAN path [path ...]");
    return kCannotScan;
  }
  cl_set_clcb_msg(quiet);
  const std::string db = scanDatabase(u.settings);
  std::unique_ptr<cl_engine, EngineFree> engine;
  unsigned int signatures = 0;
  if (cl_init(CL_INIT_DEFAULT) == CL_SUCCESS) engine.reset(cl_engine_new());
  if (!engine || cl_load(db.c_str(), engine.get(), &signatures, CL_DB_STDOPT) != CL_SUCCESS ||
      signatures == 0) {
    u.con.line("No virus signatures in " + db + ": nothing was scanned.");
    return kCannotScan;
  }
  if (cl_engine_compile(engine.get()) != CL_SUCCESS) {
    u.con.line("The virus signatures in " + db + " cannot be used: nothing was scanned.");
    return kCannotScan;
  }
  cl_scan_options options{};
  options.parse = ~0u;

  uint64_t files = 0, infected = 0, links = 0;
  int problems = 0;
  std::string names;
  auto scanFile = [&](const std::string& dosPath) {
    Resolved r;
    if (u.dos.resolve(dosPath, r) || r.host.empty()) return;
    const char* virus = nullptr;
    unsigned long scanned = 0;
    ++files;
    cl_error_t rc = cl_scanfile(r.host.c_str(), &virus, &scanned, engine.get(), &options);
    if (rc == CL_VIRUS) {
      ++infected;
      u.con.line("  " + dosPath + "  Found " + (virus ? virus : "a virus"));
    } else if (rc != CL_CLEAN) {
      u.con.line("  " + dosPath + "  Cannot be scanned: " + cl_strerror(rc));
    }
  };
  for (const std::string& word : args.words) {
    Resolved r;
    const bool drive = word.size() == 2 && word[1] == ':';
    int rc = u.dos.resolve(drive ? word + "\\" : word, r);
    if (rc == doserr::kInvalidDrive) {
      u.con.line("Invalid drive specification - " + word);
      ++problems;
      continue;
    }
    if (rc || !r.exists) {
      u.con.line("Path not found - " + word);
      ++problems;
      continue;
    }
    names += (names.empty() ? "" : " ") + r.dos;
    if (!r.isDir) {
      scanFile(r.dos);
      continue;
    }
    const std::string top = r.dos + (r.dos.back() == '\\' ? "" : "\\");
    std::string shown;
    walkDosTree(
        u.dos, top, attr::kHidden | attr::kSystem | attr::kDirectory, true,
        [&](DosEntry& e) {
          // What a link out of the drive leads to is no part of it.
          if (e.outside) {
            ++links;
            return false;
          }
          if (e.dir()) return true;
          // Each directory is named as its first file is scanned.
          const std::string dir = e.path.substr(0, e.path.rfind('\\') + 1);
          if (dir != shown) u.con.line("Scanning " + (shown = dir));
          scanFile(e.path);
          return true;
        },
        [&](const std::string& dir) { u.con.line("  " + dir + "  Directory loop, not scanned"); });
  }
  if (names.empty()) return kCannotScan;
  u.con.line();
  u.con.line("Summary report on " + names);
  u.con.line("  Signatures:     " + groupedNumber(signatures, 12));
  u.con.line("  Files scanned:  " + groupedNumber(files, 12));
  u.con.line("  Infected files: " + groupedNumber(infected, 12));
  // Links that lead out of the drive: not followed, as what they lead to is
  // no part of what was asked for.
  if (links) u.con.line("  Links skipped:  " + groupedNumber(links, 12));
  u.con.line(infected ? "Viruses were found." : "No viruses were found.");
  return infected ? kInfected : problems ? kCannotScan : 0;
}

}  // namespace

int SCAN(UtilContext& u, const UtilArgs& args) {
  const int level = scanAll(u, args);
  // Started by the shell, the report would be drawn over as soon as SCAN
  // ends; it stays until the user has read it.
  if (onPcScreen() && u.con.keysFromTerminal()) u.con.pressAnyKey();
  return level;
}

}  // namespace crv
