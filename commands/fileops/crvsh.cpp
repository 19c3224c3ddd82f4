#include "commands/fileops/crvsh.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/dialog.h"
#include "kit/mouse.h"
#include "kit/restart.h"
#include "kit/wipe.h"
#include "platform/dos/bytesearch.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "util/center.h"
#include "util/readdir.h"

namespace crv {

namespace {

constexpr size_t kChunk = 10000;

// A refusal: rows 1 to 24 cleared (the prompts go too), the message boxed,
// a pause, the work area cleared, the shell restarted.
[[noreturn]] void refuseSearch(const char* message) {
  WIPE(0, 25, 0, 81, kDlgBg);
  abandon(3, 27, 5, 54, {message});
}

// The file open for reading, closed however the search ends.
class OpenFile {
 public:
  explicit OpenFile(Dos& dos) : dos_(dos), file_(dos) {}

  bool open(const std::string& name) { return file_.open(name, openmode::kRead) == doserr::kOk; }
  int64_t length() {
    int64_t end = 0, start = 0;
    check(dos_.seek(file_.handle(), 0, Seek::End, end));
    check(dos_.seek(file_.handle(), 0, Seek::Set, start));
    return end;
  }
  void seekTo(int64_t offset) {
    int64_t pos = 0;
    check(dos_.seek(file_.handle(), offset, Seek::Set, pos));
  }
  size_t read(std::vector<char>& buf, size_t n) {
    size_t got = 0;
    check(dos_.read(file_.handle(), buf.data(), n, got));
    return got;
  }
  void close() { check(file_.close()); }

 private:
  // A disk error in the middle of the search is not one the dialogue
  // handles; it ends the program with its report rather than a result that
  // would pass for the whole file's.
  static void check(int rc) {
    if (rc != doserr::kOk) throw FatalError(dosErrorText(rc));
  }
  Dos& dos_;
  DosFile file_;
};

void printFound(int64_t position) {
  Console& con = pc().console;
  con.print("Pattern found at byte number:  ");
  con.printNumber(position);
  con.newline();
}

// Every start of pattern in the file, by 1-based byte position, one chunk
// held at a time. Each chunk after the first starts pattern length - 1 bytes
// before the end of the one before, so a match across the boundary is
// whole in exactly one chunk. True when there was at least one.
bool searchChunks(OpenFile& file, const std::string& pattern) {
  const int64_t length = file.length();
  const int64_t patLen = static_cast<int64_t>(pattern.size());
  // A pattern longer than a chunk (the line input never gives one) would
  // make every step go backwards; a chunk is never shorter than the pattern.
  const size_t chunkSize = std::max(kChunk, pattern.size());
  std::vector<char> chunk(chunkSize);
  int64_t base = 0, remaining = length;
  bool found = false;
  while (remaining >= patLen) {
    size_t want =
        static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(chunkSize)));
    size_t got = file.read(chunk, want);
    const char* begin = chunk.data();
    const char* end = begin + got;
    for (const char* at = begin; at + pattern.size() <= end; ++at) {
      at = findBytes(at, end, pattern);
      if (!at) break;
      printFound(base + (at - begin) + 1);
      found = true;
    }
    // A file cut short while it is read has nothing more to give.
    if (got < want) break;
    base = base + static_cast<int64_t>(got) + 1 - patLen;
    file.seekTo(base);
    remaining = length - base;
  }
  return found;
}

}  // namespace

void CRVSH() {
  MOUSEOFF();
  clearScreen(kDlgFg, kDlgBg);
  Console& con = pc().console;
  con.print("File to search: ");
  std::string name = pc().wholeLineInput();
  con.print("Pattern to search for: ");
  std::string pattern = pc().wholeLineInput();

  int exists = 0;
  FILEEXIST(name, exists);
  if (!exists) refuseSearch("The file doesn't exist.");
  if (pattern.empty()) refuseSearch("Input must be entered.");

  // The name may still be a pattern with * or ?, a directory or a volume
  // label, none of which can be read as a file.
  OpenFile file(drives());
  if (!file.open(name)) refuseSearch("The file can't be opened.");

  con.newline();
  bool found = searchChunks(file, pattern);

  CENTER("Press any key to continue.", 24);
  pc().waitKey();
  file.close();
  if (!found) {
    con.print("Pattern not found.");
    pauseFor(2);
  }
  clearWorkArea();
  MOUSEON();
  RESTART();
}

}  // namespace crv
