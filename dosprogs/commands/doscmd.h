// What the external commands of our DOS (ATTRIB, FIND, MORE, SORT, TREE,
// XCOPY, MOVE, FC, DELTREE, MEM) share on top of the line programs' frame
// (platform/prompt/linecon.h, in its Command style): the one way such a program
// starts and ends, its command tail split as DOS splits it, and file access
// through the drive layer.
//
// Run by the command interpreter their terminal is the PC screen's
// pseudo-terminal and their working directory the host directory of the
// current DOS directory, which makeDos turns back into the current drive and
// directory. Every name a user gives them is a DOS path resolved under a
// drive's root, so none of them reaches outside the drives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/dosfind.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/wholefile.h"
#include "platform/prompt/linecon.h"

namespace crv::doscmd {

// A command tail as DOS splits it: names and switches ("/S", "/+3"), and
// the raw tail for the commands that read quoted text (FIND).
struct Args {
  std::string tail;
  std::vector<std::string> names;
  std::vector<std::string> switches;  // upper case, with the "/"
  bool has(std::string_view sw) const;
  // The first switch outside the list (space separated, "/S /E"), "" when none.
  std::string unknownSwitch(std::string_view allowed) const;
};
Args parseArgs(std::string_view tail);

// What every command gets: the drives, standard output (and the keys, from
// the controlling terminal) and standard error.
struct Env {
  Dos& dos;
  LineConsole& out;
  LineConsole& err;
};

// main() of a command: the drives from the settings, the current drive and
// directory from the working directory, then body. Returns body's
// errorlevel; a FatalError or any other failure is reported on standard
// error as "NAME: ..." with errorlevel 1.
int run(const char* name, int argc, char** argv, const std::function<int(Env&, const Args&)>& body);

// ---- Files through the drive layer (searches: platform/dos/dosfind.h)

// How the commands open a file they only read (whole, with readWholeFile):
// deny-none, so that a file another program holds open can still be read.
inline constexpr uint8_t kFilterRead = openmode::kRead | openmode::kDenyNone;
// A filter's input: the file named first, else all of standard input.
// False after the error is shown.
bool readInput(Env& env, const Args& args, std::string& data);
// A filter's input read in blocks, so that a file of any size takes no
// more memory than a block: a file through the drive layer, or standard
// input.
class Input {
 public:
  // Standard input until open() is called.
  explicit Input(Dos& dos) : dos_(dos), file_(dos) {}
  // The DOS file to read instead; 0 or the DOS error.
  int open(const std::string& path);
  // Up to n bytes into buf, fewer only at the end (a line at a time from
  // the keyboard); got is 0 at the end. 0 or the DOS error of a read that
  // failed.
  int read(char* buf, size_t n, size_t& got);

 private:
  Dos& dos_;
  DosFile file_;  // no handle while the input is standard input
};

// The text lines of an input one by one, split as textLines splits them,
// in the memory of a block and the longest line.
class LineReader {
 public:
  explicit LineReader(Input& in, size_t block = 256 * 1024) : in_(in), block_(block) {}
  // The next line, valid until the next call; false at the end of the text
  // or after a read error (then error() is its DOS code).
  bool next(std::string_view& line);
  int error() const { return error_; }

 private:
  bool refill();
  Input& in_;
  size_t block_;
  std::string buf_;
  size_t pos_ = 0, end_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

// The same opened as a stream. False after the error is shown.
bool openInput(Env& env, const Args& args, Input& in);

// A DOS error as the commands word it ("File not found - X.TXT").
std::string errorText(int code, const std::string& name);
// The words alone ("File not found").
std::string errorWords(int code);

// Copy a file to a DOS path through the drive layer. With hostName the
// copy takes that host name in the target's directory (XCOPY and MOVE keep
// long names, which a DOS name cannot carry); without, the target's own
// name. The bytes go to the drive layer's temporary file beside the target,
// which replaces it in one rename only when complete, so a failure (a full
// disk) leaves the target as it was; the source's time stamp goes with it.
// durable syncs the new file first (a move deletes its source next). "" or
// DOS's words for the failure.
std::string copyFile(Dos& dos, const std::string& from, const std::string& target,
                     const std::string& hostName = {}, bool durable = false);

// Text lines of a file: split at LF, a CR before it dropped, the text
// ending at a Ctrl-Z.
std::vector<std::string> textLines(std::string_view data);

}  // namespace crv::doscmd
