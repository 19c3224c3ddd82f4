// FC: compares two files, as text by lines (a difference shown with the
// line before it and the line where the files agree again) or with /B byte
// by byte. /C ignores case, /N numbers the lines, /L forces text.
// Errorlevel 0 when the files agree, 1 when they differ, 2 after an error.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "dosprogs/commands/commands.h"

namespace crv::doscmd {

namespace {

// Lines that must agree again before a difference counts as over, and how
// far ahead FC looks for them.
constexpr size_t kResync = 2;
constexpr size_t kWindow = 100;

// A file that could not be read to its end, as the open's failure is told.
int readFailed(Env& env, int rc, const std::string& name) {
  env.out.line("FC: cannot read " + name + " - " + errorWords(rc));
  return 2;
}

// How much of each file /B holds at a time.
constexpr size_t kBinaryBlock = 256 * 1024;

// /B: the two files side by side a block at a time; equal stretches are
// passed over at memcmp's speed.
int compareBinary(Env& env, Input& a, Input& b, const std::string& na, const std::string& nb) {
  bool differ = false;
  std::vector<char> ba(kBinaryBlock), bb(kBinaryBlock);
  uint64_t base = 0;
  for (;;) {
    size_t ga = 0, gb = 0;
    if (int rc = a.read(ba.data(), ba.size(), ga)) return readFailed(env, rc, na);
    if (int rc = b.read(bb.data(), bb.size(), gb)) return readFailed(env, rc, nb);
    const size_t n = std::min(ga, gb);
    if (std::memcmp(ba.data(), bb.data(), n) != 0)
      for (size_t i = 0; i < n; ++i) {
        if (ba[i] == bb[i]) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%08llX: %02X %02X",
                      static_cast<unsigned long long>(base + i), static_cast<unsigned char>(ba[i]),
                      static_cast<unsigned char>(bb[i]));
        env.out.line(line);
        differ = true;
      }
    base += n;
    // A file that ends first is the shorter one (a read is short only at
    // the end).
    if (ga != gb) {
      env.out.line("FC: " + (ga > gb ? na + " longer than " + nb : nb + " longer than " + na));
      differ = true;
      break;
    }
    if (ga < ba.size()) break;
  }
  if (!differ) env.out.line("FC: no differences encountered");
  env.out.line();
  return differ ? 1 : 0;
}

// One file of a text comparison: its lines from the current one on, read
// as far ahead as the search for agreeing lines needs and no further.
struct TextSide {
  TextSide(Input& in, const std::string& name) : reader(in), name(name) {}
  LineReader reader;
  const std::string& name;
  std::deque<std::string> ahead;  // lines at, at + 1, ... read but not passed
  uint64_t at = 0;                // the number (from 0) of the current line
  std::string before;             // line at - 1, shown before a difference

  // Whether line at + k exists.
  bool has(size_t k) {
    std::string_view l;
    while (ahead.size() <= k) {
      if (!reader.next(l)) return false;
      ahead.emplace_back(l);
    }
    return true;
  }
  // Whether the file ends at line at + k.
  bool endsAt(size_t k) { return (k == 0 || has(k - 1)) && !has(k); }
  void pass(size_t n) {
    for (; n > 0; --n, ++at) {
      before = std::move(ahead.front());
      ahead.pop_front();
    }
  }
};

class TextCompare {
 public:
  TextCompare(Env& env, bool anyCase, bool numbers)
      : env_(env), anyCase_(anyCase), numbers_(numbers) {}

  int run(TextSide& a, TextSide& b) {
    bool differ = false;
    std::string_view la, lb;
    for (;;) {
      // Agreeing lines, the most of any comparison, go by without a copy.
      if (a.ahead.empty() && b.ahead.empty()) {
        const bool ha = a.reader.next(la), hb = b.reader.next(lb);
        if (ha && hb && same(la, lb)) {
          a.before.assign(la);
          b.before.assign(lb);
          ++a.at;
          ++b.at;
          continue;
        }
        if (ha) a.ahead.emplace_back(la);
        if (hb) b.ahead.emplace_back(lb);
      }
      const bool ha = a.has(0), hb = b.has(0);
      if (!ha && !hb) break;
      if (ha && hb && same(a.ahead[0], b.ahead[0])) {
        a.pass(1);
        b.pass(1);
        continue;
      }
      differ = true;
      size_t di = 0, dj = 0;
      if (resync(a, b, di, dj)) {
        block(a, di, true);
        block(b, dj, true);
        a.pass(di);
        b.pass(dj);
      } else {
        if (a.has(kWindow) && b.has(kWindow)) {
          env_.out.line("Resync failed.  Files are too different.");
          return 1;
        }
        // At most one of the two goes on for long: both to their ends.
        toEnd(a);
        toEnd(b);
      }
      env_.out.line("*****");
      env_.out.line();
    }
    for (TextSide* side : {&a, &b})
      if (side->reader.error()) return readFailed(env_, side->reader.error(), side->name);
    if (!differ) {
      env_.out.line("FC: no differences encountered");
      env_.out.line();
    }
    return differ ? 1 : 0;
  }

 private:
  bool same(std::string_view x, std::string_view y) const {
    if (x.size() != y.size()) return false;
    if (!anyCase_) return x == y;
    for (size_t k = 0; k < x.size(); ++k)
      if (upper(x[k]) != upper(y[k])) return false;
    return true;
  }
  static char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

  // The nearest point after the current lines where kResync lines agree.
  bool resync(TextSide& a, TextSide& b, size_t& di, size_t& dj) const {
    for (size_t sum = 1; sum <= 2 * kWindow; ++sum)
      for (size_t x = 0; x <= sum; ++x) {
        size_t y = sum - x;
        if (x > kWindow || y > kWindow) continue;
        bool ok = a.has(x + kResync - 1) && b.has(y + kResync - 1);
        for (size_t k = 0; ok && k < kResync; ++k) ok = same(a.ahead[x + k], b.ahead[y + k]);
        // At the end of both files the tails agree trivially.
        if (ok || (a.endsAt(x) && b.endsAt(y))) {
          di = x;
          dj = y;
          return true;
        }
      }
    return false;
  }

  void show(uint64_t number, std::string_view text) {
    if (numbers_) env_.out.print(std::to_string(number + 1) + ":  ");
    env_.out.line(text);
  }

  // "***** NAME", the line before, the n differing lines, the line that
  // agrees again.
  void block(TextSide& s, size_t n, bool withAfter) {
    env_.out.line("***** " + s.name);
    if (s.at > 0) show(s.at - 1, s.before);
    const size_t last = withAfter && s.has(n) ? n + 1 : n;
    for (size_t k = 0; k < last; ++k) show(s.at + k, s.ahead[k]);
  }

  // The difference that runs to the end of a file: every line left, shown
  // as it is read.
  void toEnd(TextSide& s) {
    env_.out.line("***** " + s.name);
    if (s.at > 0) show(s.at - 1, s.before);
    for (; !s.ahead.empty(); s.ahead.pop_front()) show(s.at++, s.ahead.front());
    for (std::string_view l; s.reader.next(l);) show(s.at++, l);
  }

  Env& env_;
  bool anyCase_, numbers_;
};

}  // namespace

int FC(Env& env, const Args& args) {
  if (std::string bad = args.unknownSwitch("/B /C /N /L"); !bad.empty()) {
    env.out.line("FC: Invalid switch");
    return 2;
  }
  if (args.names.size() != 2) {
    env.out.line("FC: Insufficient number of file specifications");
    return 2;
  }
  std::string shown[2];
  Input a(env.dos), b(env.dos);
  Input* in[2] = {&a, &b};
  for (int k = 0; k < 2; ++k) {
    shown[k] = dosUpper(args.names[static_cast<size_t>(k)]);
    if (int rc = in[k]->open(args.names[static_cast<size_t>(k)])) {
      env.out.line("FC: cannot open " + shown[k] + " - " +
                   (rc == doserr::kPathNotFound ? "Path not found" : "No such file or directory"));
      return 2;
    }
  }
  env.out.line("Comparing files " + shown[0] + " and " + shown[1]);
  if (args.has("/B")) return compareBinary(env, a, b, shown[0], shown[1]);
  TextCompare tc(env, args.has("/C"), args.has("/N"));
  TextSide sa(a, shown[0]), sb(b, shown[1]);
  return tc.run(sa, sb);
}

}  // namespace crv::doscmd
