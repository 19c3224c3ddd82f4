// FIND: the lines of files (or of standard input) that hold a text, with
// DOS's switches /V (lines without it), /C (only the count), /N (line
// numbers) and /I (any case). Errorlevel 0 when a line was found, 1 when
// none, 2 after an error.
#include "dosprogs/commands/commands.h"

namespace crv::doscmd {

namespace {

struct FindOptions {
  bool invert = false, count = false, numbers = false, anyCase = false;
};

// The quoted text and what follows it: the tail's words before the first
// quote are switches, a doubled quote inside stands for one.
bool splitQuoted(const std::string& tail, std::string& before, std::string& text,
                 std::string& after) {
  size_t q = tail.find('"');
  if (q == std::string::npos) return false;
  before = tail.substr(0, q);
  size_t i = q + 1;
  for (;; ++i) {
    if (i >= tail.size()) return false;
    if (tail[i] != '"') {
      text += tail[i];
      continue;
    }
    if (i + 1 < tail.size() && tail[i + 1] == '"') {
      text += '"';
      ++i;
      continue;
    }
    break;
  }
  after = tail.substr(i + 1);
  return true;
}

size_t findIn(Env& env, const std::string& data, const std::string& text, const FindOptions& o,
              const std::string& header) {
  std::string want = o.anyCase ? dosUpper(text) : text;
  size_t hits = 0, n = 0;
  std::string shown;
  for (const std::string& line : textLines(data)) {
    ++n;
    // The empty text is in no line, as in DOS, so that FIND /V /C "" counts
    // every line (the way batch files count them).
    bool has = !want.empty() && (o.anyCase ? dosUpper(line) : line).find(want) != std::string::npos;
    if (has == o.invert) continue;
    ++hits;
    if (o.count) continue;
    shown += (o.numbers ? "[" + std::to_string(n) + "]" : std::string()) + line + "\n";
  }
  if (o.count)
    env.out.line(header.empty() ? std::to_string(hits) : header + ": " + std::to_string(hits));
  else {
    if (!header.empty()) env.out.line(header);
    env.out.print(shown);
  }
  return hits;
}

}  // namespace

int FIND(Env& env, const Args& args) {
  std::string before, text, after;
  if (!splitQuoted(args.tail, before, text, after)) {
    env.out.line("FIND: Parameter format not correct");
    return 2;
  }
  FindOptions o;
  Args sw = parseArgs(before + " " + after);
  if (!parseArgs(before).names.empty()) {
    env.out.line("FIND: Parameter format not correct");
    return 2;
  }
  if (std::string bad = sw.unknownSwitch("/V /C /N /I"); !bad.empty()) {
    env.out.line("FIND: Invalid switch");
    return 2;
  }
  o.invert = sw.has("/V");
  o.count = sw.has("/C");
  o.numbers = sw.has("/N");
  o.anyCase = sw.has("/I");
  if (sw.names.empty()) return findIn(env, readStandardInput(), text, o, "") ? 0 : 1;
  size_t hits = 0;
  bool failed = false;
  for (const std::string& name : sw.names) {
    std::vector<DosEntry> files;
    int rc = findEntries(env.dos, name, 0, files);
    if (rc) {
      env.out.line(errorText(rc == doserr::kNoMoreFiles ? doserr::kFileNotFound : rc, name));
      failed = true;
      continue;
    }
    for (const DosEntry& f : files) {
      std::string path = dosDirPart(name) + f.name;
      std::string data;
      if (int e = readFile(env.dos, path, data)) {
        env.out.line(errorText(e, path));
        failed = true;
        continue;
      }
      env.out.line();
      hits += findIn(env, data, text, o, "---------- " + dosUpper(path));
    }
  }
  return failed ? 2 : hits ? 0 : 1;
}

}  // namespace crv::doscmd
