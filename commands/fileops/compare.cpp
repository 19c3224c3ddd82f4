#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands/fileops/filecmds.h"
#include "kit/dialog.h"
#include "kit/mouse.h"
#include "kit/picked.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/machine.h"
#include "util/readdir.h"
#include "util/showtims.h"

namespace crv {
namespace {

using namespace doserr;

constexpr const char* kNameNeeded = "A file name must be entered.";
constexpr const char* kNotFound = "The file cannot be found";
// A name the existence test lets through but that is no file to read (a
// pattern, a directory), and an output that cannot be made or written.
constexpr const char* kCannotOpen = "The file cannot be opened";
constexpr const char* kCannotWrite = "The output file cannot be written";

// The inputs are read in blocks that two of fit in a processor's cache
// beside each other; the difference file goes out in blocks of this size.
constexpr size_t kBlock = 256 * 1024;
constexpr size_t kOutBlock = 64 * 1024;

// n in hexadecimal, upper-case digits, no leading zeros, at p; returns the end.
char* putHex(char* p, char* end, uint64_t n) {
  char* stop = std::to_chars(p, end, n, 16).ptr;
  for (char* c = p; c < stop; ++c)
    if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
  return stop;
}

// The first position from i on where the blocks differ, n when none: equal
// stretches go by in memcmp's strides, then eight bytes at a time.
size_t firstDifference(const unsigned char* x, const unsigned char* y, size_t i, size_t n) {
  constexpr size_t kStride = 256;
  while (i + kStride <= n && std::memcmp(x + i, y + i, kStride) == 0) i += kStride;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, x + i, 8);
    std::memcpy(&b, y + i, 8);
    if (uint64_t d = a ^ b) {
      int bit =
          std::endian::native == std::endian::little ? std::countr_zero(d) : std::countl_zero(d);
      return i + static_cast<size_t>(bit / 8);
    }
  }
  for (; i < n; ++i)
    if (x[i] != y[i]) return i;
  return n;
}

// The prompt on its row, the whole line typed after it.
std::string askWhole(int row, const char* prompt) {
  Console& con = pc().console;
  con.color(kDlgFg, kDlgBg);
  con.locate(row, 1);
  con.print(prompt);
  return pc().wholeLineInput();
}

// The whole screen cleared and the desktop's title line (row 25) drawn
// again: the command cleared it, and nothing else redraws it.
void giveBackScreen() {
  clearScreen(kDlgFg, kDlgBg);
  SHOWTITLE();
  MOUSEON();
}

// The message centred on row 6 for 2 s, then the screen given back.
void tell(const char* message, bool clearFirst) {
  if (clearFirst) clearScreen(kDlgFg, kDlgBg);
  say(message, 6);
  pauseFor(2);
  giveBackScreen();
}

// The difference file, written through a block so that any size of input
// holds only a block in memory. ok turns false at the first failed write.
class DiffWriter {
 public:
  DiffWriter(Dos& dos, int handle) : dos_(dos), h_(handle) {}
  void line(const std::string& text) {
    buf_ += text;
    buf_ += "\r\n";
    if (buf_.size() >= kOutBlock) flush();
  }
  // The line of one differing position: offset, two blanks, the first
  // file's byte, two blanks, the second's.
  void difference(uint64_t offset, unsigned first, unsigned second) {
    char text[48];
    char* end = text + sizeof text;
    char* p = putHex(text, end, offset);
    *p++ = ' ';
    *p++ = ' ';
    p = putHex(p, end, first);
    *p++ = ' ';
    *p++ = ' ';
    p = putHex(p, end, second);
    *p++ = '\r';
    *p++ = '\n';
    buf_.append(text, static_cast<size_t>(p - text));
    if (buf_.size() >= kOutBlock) flush();
  }
  void flush() {
    size_t done = 0;
    if (ok && !buf_.empty() &&
        (dos_.write(h_, buf_.data(), buf_.size(), done) != kOk || done < buf_.size()))
      ok = false;
    buf_.clear();
  }
  bool ok = true;

 private:
  Dos& dos_;
  int h_;
  std::string buf_;
};

// The differences of first against second into output: both opened, a
// heading, then each byte position where they differ, written beside the
// output and put in its place when complete. Returns "" or the message of
// what could not be done.
const char* writeDifferences(Dos& dos, const std::string& first, const std::string& second,
                             const std::string& output) {
  // Both inputs are held open denying writes: an output named like one of
  // them cannot then be created over it, and the file is not lost.
  const uint8_t mode = openmode::kRead | openmode::kDenyWrite;
  // Closed, and an unfinished output discarded, on every way out.
  DosFile a(dos), b(dos), out(dos);
  if (a.open(first, mode) != kOk || b.open(second, mode) != kOk) return kCannotOpen;
  // Written beside the output and put in its place when complete, so that
  // an old output stays whole until the new list of differences is.
  if (out.createTemp(output) != kOk) return kCannotWrite;
  DiffWriter w(dos, out.handle());
  w.line("Comparing " + upperText(first) + " to " + upperText(second) + ":");
  w.line(std::string(40, '\xC4'));
  w.line(std::string(40, ' '));

  std::vector<unsigned char> x(kBlock), y(kBlock);
  uint64_t offset = 0;
  bool readOk = true;
  for (;;) {
    size_t gotX = 0, gotY = 0;
    if (dos.read(a.handle(), x.data(), x.size(), gotX) != kOk) readOk = false;
    if (!readOk || gotX == 0) break;
    // Past the end of the second file its bytes read as 0.
    if (dos.read(b.handle(), y.data(), gotX, gotY) != kOk) gotY = 0;
    std::fill(y.begin() + static_cast<long>(gotY), y.begin() + static_cast<long>(gotX), 0);
    for (size_t i = firstDifference(x.data(), y.data(), 0, gotX); i < gotX;
         i = firstDifference(x.data(), y.data(), i + 1, gotX))
      w.difference(offset + i, x[i], y[i]);
    offset += gotX;
  }
  w.flush();
  // An incomplete list of differences would read as a finished one.
  if (!readOk || !w.ok) return readOk ? kCannotWrite : kCannotOpen;
  // The inputs stay open denying writes until then: an output that is one
  // of them is refused.
  return out.finishTemp(output) == kOk ? "" : kCannotWrite;
}

}  // namespace

// Compare Files: the two files byte by byte, each differing position into
// the output file. It always returns to the menu (no restart).
void COMPARE() {
  MOUSEOFF();
  clearScreen(kDlgFg, kDlgBg);
  std::string names[2];
  const char* prompts[2] = {"Enter File Name #1:     ", "Enter File Name #2:     "};
  for (int i = 0; i < 2; ++i) {
    names[i] = askWhole(i + 1, prompts[i]);
    if (names[i].empty()) return tell(kNameNeeded, true);
    int exists = 0;
    FILEEXIST(names[i], exists);
    if (!exists) return tell(kNotFound, false);
  }
  std::string output = askWhole(3, "Enter Output File Name: ");
  if (output.empty()) return tell(kNameNeeded, true);

  const char* failure = writeDifferences(drives(), names[0], names[1], output);
  if (*failure) return tell(failure, false);

  say("File differences were written to " + upperText(output), 6);
  say("Press any key to continue.", 25);
  pauseFor(0);
  giveBackScreen();
}

}  // namespace crv
