// FC: compares two files, as text by lines (a difference shown with the
// line before it and the line where the files agree again) or with /B byte
// by byte. /C ignores case, /N numbers the lines, /L forces text.
// Errorlevel 0 when the files agree, 1 when they differ, 2 after an error.
#include <algorithm>
#include <cstdio>

#include "dosprogs/commands/commands.h"

namespace crv::doscmd {

namespace {

// Lines that must agree again before a difference counts as over, and how
// far ahead FC looks for them.
constexpr size_t kResync = 2;
constexpr size_t kWindow = 100;

int compareBinary(Env& env, const std::string& a, const std::string& b, const std::string& na,
                  const std::string& nb) {
  bool differ = false;
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    char line[64];
    std::snprintf(line, sizeof line, "%08zX: %02X %02X", i, static_cast<unsigned char>(a[i]),
                  static_cast<unsigned char>(b[i]));
    env.out.line(line);
    differ = true;
  }
  if (a.size() != b.size()) {
    env.out.line("FC: " +
                 (a.size() > b.size() ? na + " longer than " + nb : nb + " longer than " + na));
    differ = true;
  }
  if (!differ) env.out.line("FC: no differences encountered");
  env.out.line();
  return differ ? 1 : 0;
}

class TextCompare {
 public:
  TextCompare(Env& env, bool anyCase, bool numbers)
      : env_(env), anyCase_(anyCase), numbers_(numbers) {}

  int run(const std::vector<std::string>& a, const std::vector<std::string>& b,
          const std::string& na, const std::string& nb) {
    size_t i = 0, j = 0;
    bool differ = false;
    while (i < a.size() || j < b.size()) {
      if (i < a.size() && j < b.size() && same(a[i], b[j])) {
        ++i;
        ++j;
        continue;
      }
      differ = true;
      size_t di = 0, dj = 0;
      bool found = resync(a, b, i, j, di, dj);
      if (!found) {
        if (i + kWindow < a.size() && j + kWindow < b.size()) {
          env_.out.line("Resync failed.  Files are too different.");
          return 1;
        }
        di = a.size() - i;
        dj = b.size() - j;
      }
      block(na, a, i, i + di, found);
      block(nb, b, j, j + dj, found);
      env_.out.line("*****");
      env_.out.line();
      i += di;
      j += dj;
    }
    if (!differ) {
      env_.out.line("FC: no differences encountered");
      env_.out.line();
    }
    return differ ? 1 : 0;
  }

 private:
  bool same(const std::string& x, const std::string& y) const {
    return anyCase_ ? dosUpper(x) == dosUpper(y) : x == y;
  }

  // The nearest point after (i, j) where kResync lines agree.
  bool resync(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t i,
              size_t j, size_t& di, size_t& dj) const {
    for (size_t sum = 1; sum <= 2 * kWindow; ++sum)
      for (size_t x = 0; x <= sum; ++x) {
        size_t y = sum - x;
        if (x > kWindow || y > kWindow) continue;
        bool ok = i + x + kResync <= a.size() && j + y + kResync <= b.size();
        for (size_t k = 0; ok && k < kResync; ++k) ok = same(a[i + x + k], b[j + y + k]);
        // At the end of both files the tails agree trivially.
        if (ok || (i + x == a.size() && j + y == b.size())) {
          di = x;
          dj = y;
          return true;
        }
      }
    return false;
  }

  // "***** NAME", the line before, the differing lines, the line that agrees.
  void block(const std::string& name, const std::vector<std::string>& lines, size_t from, size_t to,
             bool withAfter) {
    env_.out.line("***** " + name);
    size_t first = from > 0 ? from - 1 : 0;
    size_t last = std::min(lines.size(), withAfter ? to + 1 : to);
    for (size_t k = first; k < last; ++k)
      env_.out.line(numbers_ ? std::to_string(k + 1) + ":  " + lines[k] : lines[k]);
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
  std::string data[2], shown[2];
  for (int k = 0; k < 2; ++k) {
    shown[k] = dosUpper(args.names[static_cast<size_t>(k)]);
    if (int rc = readWholeFile(env.dos, args.names[static_cast<size_t>(k)], data[k], kFilterRead)) {
      env.out.line("FC: cannot open " + shown[k] + " - " +
                   (rc == doserr::kPathNotFound ? "Path not found" : "No such file or directory"));
      return 2;
    }
  }
  env.out.line("Comparing files " + shown[0] + " and " + shown[1]);
  if (args.has("/B")) return compareBinary(env, data[0], data[1], shown[0], shown[1]);
  TextCompare tc(env, args.has("/C"), args.has("/N"));
  return tc.run(textLines(data[0]), textLines(data[1]), shown[0], shown[1]);
}

}  // namespace crv::doscmd
