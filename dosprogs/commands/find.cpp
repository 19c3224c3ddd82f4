// FIND: the lines of files (or of standard input) that hold a text, with
// DOS's switches /V (lines without it), /C (only the count), /N (line
// numbers) and /I (any case). Errorlevel 0 when a line was found, 1 when
// none, 2 after an error.
#include <cstring>

#include "dosprogs/commands/commands.h"
#include "platform/dos/bytesearch.h"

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

// How much of a file is read at a time (small enough to stay in the
// processor's cache while it is searched), and the longest line kept whole:
// a longer one is taken as lines of this length, so that no input needs
// more memory than that.
constexpr size_t kBlock = 256 * 1024;
constexpr size_t kLongestLine = 16 << 20;

// FIND over one input as a stream: the text is looked for in whole blocks
// of lines at once, and only the lines it is in are looked at, so that
// counting them needs neither the lines nor their number.
class Finder {
 public:
  Finder(Env& env, const std::string& text, const FindOptions& o)
      : env_(env), o_(o), want_(o.anyCase ? dosUpper(text) : text) {}

  // The lines shown (or, with /C, counted) in hits; 0 or the DOS error of
  // a read that failed.
  int run(Input& in, size_t& hits) {
    hits_ = 0;
    line_ = 0;
    size_t have = 0;  // the unfinished line's bytes at the front of buf_
    for (bool ended = false; !ended;) {
      if (buf_.size() < have + kBlock + 1) buf_.resize(have + kBlock + 1);
      size_t got = 0;
      const int rc = in.read(buf_.data() + have, kBlock, got);
      hits = hits_;
      if (rc) return rc;
      // The text ends at a Ctrl-Z.
      if (const void* z = std::memchr(buf_.data() + have, '\x1a', got)) {
        got = static_cast<size_t>(static_cast<const char*>(z) - (buf_.data() + have));
        ended = true;
      }
      if (got == 0) ended = true;
      size_t end = have + got, whole = 0;
      if (ended || end >= kLongestLine) {
        // The last line, or a piece of one that is too long, ends here.
        if (end > 0 && buf_[end - 1] != '\n') buf_[end++] = '\n';
        whole = end;
      } else {
        const size_t nl = std::string_view(buf_.data(), end).rfind('\n');
        whole = nl == std::string_view::npos ? 0 : nl + 1;
      }
      lines(whole);
      have = end - whole;
      std::memmove(buf_.data(), buf_.data() + whole, have);
    }
    hits = hits_;
    return 0;
  }

 private:
  // The lines of buf_[0, end), each ending with LF.
  void lines(size_t end) {
    const char* s = buf_.data();
    if (o_.anyCase) {
      if (folded_.size() < end) folded_.resize(end);
      upperAsciiInto(s, s + end, folded_.data());
      s = folded_.data();
    }
    const bool counting = o_.invert || (o_.numbers && !o_.count);
    size_t p = 0, from = 0;
    for (;;) {
      // The empty text is in no line, as in DOS, so that FIND /V /C ""
      // counts every line (the way batch files count them).
      const char* hit = want_.empty() ? nullptr : findBytes(s + from, s + end, want_);
      size_t start = end, stop = end;
      if (hit) {
        const size_t at = static_cast<size_t>(hit - s);
        stop = static_cast<size_t>(static_cast<const char*>(std::memchr(hit, '\n', end - at)) - s);
        start = at;
        while (start > from && s[start - 1] != '\n') --start;
        // The CR before LF is no part of the line.
        const size_t text = stop > start && s[stop - 1] == '\r' ? stop - 1 : stop;
        if (at + want_.size() > text) {
          from = stop + 1;
          continue;
        }
      }
      if (counting) between(p, start);
      if (!hit) break;
      ++line_;
      if (!o_.invert) found(start, stop);
      p = from = stop + 1;
    }
  }

  // The lines of buf_[from, to), none of which has the text.
  void between(size_t from, size_t to) {
    const char* s = buf_.data();
    while (from < to) {
      const size_t stop =
          static_cast<size_t>(static_cast<const char*>(std::memchr(s + from, '\n', to - from)) - s);
      ++line_;
      if (o_.invert) found(from, stop);
      from = stop + 1;
    }
  }

  // A line FIND answers with: counted, or shown.
  void found(size_t start, size_t stop) {
    ++hits_;
    if (o_.count) return;
    if (stop > start && buf_[stop - 1] == '\r') --stop;
    if (o_.numbers) env_.out.print("[" + std::to_string(line_) + "]");
    env_.out.line(std::string_view(buf_.data() + start, stop - start));
  }

  Env& env_;
  const FindOptions& o_;
  const std::string want_;
  std::string buf_, folded_;
  size_t hits_ = 0;
  uint64_t line_ = 0;  // the number of the line last looked at
};

// FIND over one input with its header ("---------- NAME" for a file):
// the lines, or their count. False after a read error, shown.
bool findIn(Env& env, Input& in, const std::string& text, const FindOptions& o,
            const std::string& header, const std::string& name, size_t& hits) {
  if (!o.count && !header.empty()) env.out.line(header);
  Finder finder(env, text, o);
  const int rc = finder.run(in, hits);
  if (rc) {
    env.out.line(errorText(rc, name));
    return false;
  }
  if (o.count)
    env.out.line(header.empty() ? std::to_string(hits) : header + ": " + std::to_string(hits));
  return true;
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
  if (sw.names.empty()) {
    Input in(env.dos);
    size_t hits = 0;
    findIn(env, in, text, o, "", "", hits);
    return hits ? 0 : 1;
  }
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
      Input in(env.dos);
      if (int e = in.open(path)) {
        env.out.line(errorText(e, path));
        failed = true;
        continue;
      }
      env.out.line();
      size_t found = 0;
      if (!findIn(env, in, text, o, "---------- " + dosUpper(path), path, found)) failed = true;
      hits += found;
    }
  }
  return failed ? 2 : hits ? 0 : 1;
}

}  // namespace crv::doscmd
