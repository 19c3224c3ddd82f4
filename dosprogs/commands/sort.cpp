// SORT: the lines of its input (standard input or a file) in order, letters
// compared without case as DOS does; /R reverses, /+n compares from column n.
// Lines that compare equal keep the order they came in.
//
// The input is read as a stream. Up to kRunMemory of lines are sorted in
// memory; a longer input is sorted in runs of that size, each written to a
// temporary file, and the runs merged, so that no input needs more memory
// than one run.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <queue>

#include "dosprogs/commands/commands.h"
#include "platform/dos/tempdir.h"

namespace crv::doscmd {

namespace {

constexpr size_t kRunMemory = 64 << 20;
// Runs merged at once; more are merged in steps, the first ones first.
constexpr size_t kMaxMerge = 128;

unsigned char upper(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return static_cast<unsigned char>(u - ((static_cast<unsigned>(u - 'a') < 26u) << 5));
}

// A line's sort key: the text from the column on, in upper case, compared
// byte by byte as unsigned values, a shorter text before a longer one it
// begins. Its first eight bytes are held as one number, which decides most
// comparisons alone.
struct Key {
  uint64_t prefix = 0;
  std::string_view text;  // from the column on
};

Key keyOf(std::string_view line, size_t column) {
  Key k;
  k.text = line.size() > column ? line.substr(column) : std::string_view();
  const size_t n = std::min<size_t>(8, k.text.size());
  for (size_t i = 0; i < n; ++i) k.prefix |= uint64_t{upper(k.text[i])} << (56 - 8 * i);
  return k;
}

int compare(const Key& a, const Key& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  const size_t n = std::min(a.text.size(), b.text.size());
  for (size_t i = std::min<size_t>(8, n); i < n; ++i) {
    const unsigned char x = upper(a.text[i]), y = upper(b.text[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.text.size() < b.text.size() ? -1 : a.text.size() > b.text.size() ? 1 : 0;
}

// A sorted run written out, read back a line at a time.
class RunFile {
 public:
  RunFile(const std::string& path, size_t block) : f_(std::fopen(path.c_str(), "rb")) {
    buf_.resize(block);
  }
  ~RunFile() {
    if (f_) std::fclose(f_);
  }
  bool next(std::string_view& line) {
    for (;;) {
      if (const void* nl = std::memchr(buf_.data() + pos_, '\n', end_ - pos_)) {
        const size_t len = static_cast<size_t>(static_cast<const char*>(nl) - buf_.data()) - pos_;
        line = std::string_view(buf_.data() + pos_, len);
        pos_ += len + 1;
        return true;
      }
      if (!f_) return false;
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
      if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
      const size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, f_);
      if (got == 0) {
        std::fclose(f_);
        f_ = nullptr;
      }
      end_ += got;
    }
  }

 private:
  std::FILE* f_;
  std::string buf_;
  size_t pos_ = 0, end_ = 0;
};

class Sorter {
 public:
  Sorter(Env& env, size_t column, bool reverse) : env_(env), column_(column), reverse_(reverse) {}

  // False when a run could not be written (the message is shown).
  bool add(std::string_view line) {
    if (!lines_.empty() &&
        text_.size() + line.size() + (lines_.size() + 1) * 2 * sizeof(Line) > kRunMemory &&
        !spill())
      return false;
    lines_.push_back({static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(line.size()), 0});
    lines_.back().prefix = keyOf(line, column_).prefix;
    text_.append(line);
    return true;
  }

  bool finish() {
    sortRun();
    if (runs_.empty()) {
      for (const Line& l : lines_) env_.out.line(view(l));
      return true;
    }
    if (!lines_.empty() && !spill()) return false;
    // Too many to merge at once: the first ones into one run, which takes
    // their place, so that equal lines keep their order.
    while (runs_.size() > kMaxMerge) {
      const std::string merged = newRunPath();
      std::FILE* f = std::fopen(merged.c_str(), "wb");
      bool ok = f != nullptr;
      merge(kMaxMerge, [&](std::string_view l) {
        ok = ok && std::fwrite(l.data(), 1, l.size(), f) == l.size() && std::fputc('\n', f) != EOF;
      });
      if (f && std::fclose(f) != 0) ok = false;
      if (!ok) return diskFull();
      for (size_t i = 0; i < kMaxMerge; ++i) std::remove(runs_[i].c_str());
      runs_.erase(runs_.begin(), runs_.begin() + kMaxMerge);
      runs_.insert(runs_.begin(), merged);
    }
    merge(runs_.size(), [&](std::string_view l) { env_.out.line(l); });
    return true;
  }

 private:
  struct Line {
    uint32_t at, len;
    uint64_t prefix;
  };
  std::string_view view(const Line& l) const { return std::string_view(text_).substr(l.at, l.len); }
  Key key(const Line& l) const {
    Key k{l.prefix, view(l)};
    k.text = k.text.size() > column_ ? k.text.substr(column_) : std::string_view();
    return k;
  }

  void sortRun() {
    std::stable_sort(lines_.begin(), lines_.end(), [&](const Line& a, const Line& b) {
      return reverse_ ? compare(key(b), key(a)) < 0 : compare(key(a), key(b)) < 0;
    });
  }

  std::string newRunPath() {
    if (!temp_) temp_ = std::make_unique<TempDir>("crvsort");
    return temp_->path() + "/run" + std::to_string(serial_++);
  }

  bool diskFull() {
    env_.out.line("SORT: Insufficient disk space");
    return false;
  }

  // The run in memory, sorted, to a file of its own.
  bool spill() {
    sortRun();
    const std::string path = newRunPath();
    std::FILE* f = temp_->path().empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!f) return diskFull();
    std::string out;
    bool ok = true;
    for (const Line& l : lines_) {
      out.append(view(l));
      out += '\n';
      if (out.size() >= (1 << 20)) {
        ok = ok && std::fwrite(out.data(), 1, out.size(), f) == out.size();
        out.clear();
      }
    }
    ok = ok && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok) return diskFull();
    runs_.push_back(path);
    lines_.clear();
    text_.clear();
    return true;
  }

  // The first n runs merged into one order, each line to sink; of equal
  // lines the one from the earlier run first.
  template <typename Sink>
  void merge(size_t n, Sink sink) {
    const size_t block = std::clamp<size_t>(kRunMemory / 2 / n, 64 * 1024, 1 << 20);
    std::vector<std::unique_ptr<RunFile>> files;
    std::vector<Key> heads(n);
    for (size_t i = 0; i < n; ++i) files.push_back(std::make_unique<RunFile>(runs_[i], block));
    auto later = [&](size_t a, size_t b) {
      const int c = reverse_ ? compare(heads[b], heads[a]) : compare(heads[a], heads[b]);
      return c != 0 ? c > 0 : a > b;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> queue(later);
    std::vector<std::string_view> lines(n);
    for (size_t i = 0; i < n; ++i)
      if (files[i]->next(lines[i])) {
        heads[i] = keyOf(lines[i], column_);
        queue.push(i);
      }
    while (!queue.empty()) {
      const size_t i = queue.top();
      queue.pop();
      sink(lines[i]);
      if (files[i]->next(lines[i])) {
        heads[i] = keyOf(lines[i], column_);
        queue.push(i);
      }
    }
  }

  Env& env_;
  size_t column_;
  bool reverse_;
  std::string text_;
  std::vector<Line> lines_;
  std::unique_ptr<TempDir> temp_;
  std::vector<std::string> runs_;
  int serial_ = 0;
};

}  // namespace

int SORT(Env& env, const Args& args) {
  size_t column = 0;
  bool reverse = false;
  for (const std::string& s : args.switches) {
    if (s == "/R") {
      reverse = true;
    } else if (s.size() > 2 && s[1] == '+' &&
               s.find_first_not_of("0123456789", 2) == std::string::npos && s.size() < 8) {
      column = static_cast<size_t>(std::stoi(s.substr(2)));
      if (column > 0) --column;
    } else {
      env.out.line("Invalid switch - " + s);
      return 1;
    }
  }
  Input in(env.dos);
  if (!openInput(env, args, in)) return 1;
  LineReader reader(in);
  Sorter sorter(env, column, reverse);
  for (std::string_view line; reader.next(line);)
    if (!sorter.add(line)) return 1;
  if (reader.error()) {
    env.out.line(errorText(reader.error(), args.names[0]));
    return 1;
  }
  return sorter.finish() ? 0 : 1;
}

}  // namespace crv::doscmd
