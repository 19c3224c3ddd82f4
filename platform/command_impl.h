// Inside the command interpreter: the output a command writes to, the
// environment, and the internal commands. Only platform/command*.cpp use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command.h"
#include "platform/dos.h"

namespace crv::cmd {

// What the interpreter says of a drive letter that names no drive.
inline constexpr const char* kInvalidDriveText = "Invalid drive";

// Where a command's standard output goes: the PC screen through the console,
// nowhere (NUL), or a host file descriptor (a redirection or a pipe).
class Output {
 public:
  static Output console() { return Output(kConsole, -1); }
  static Output null() { return Output(kNull, -1); }
  static Output fd(int fd) { return Output(kFd, fd); }

  void write(std::string_view text);
  void line(std::string_view text = {}) {
    write(text);
    write("\r\n");
  }
  bool isConsole() const { return kind_ == kConsole; }
  // A write to the file stored fewer bytes than it was given; error is the
  // host's reason.
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  enum Kind { kConsole, kNull, kFd };
  Output(Kind k, int fd) : kind_(k), fd_(fd) {}
  Kind kind_;
  int fd_;
  bool failed_ = false;  // a write to the file failed (a full disk): the rest is dropped
  int error_ = 0;
};

// Print on the PC screen as DOS's console device does: CR, LF, tab and
// backspace move the cursor, every other byte is a character.
void consoleWrite(std::string_view text);

// The DOS environment: NAME=value pairs in the order set, names upper case.
class Environment {
 public:
  std::string get(const std::string& name) const;
  void set(const std::string& name, const std::string& value);  // "" removes
  const std::vector<std::pair<std::string, std::string>>& all() const { return vars_; }

 private:
  std::vector<std::pair<std::string, std::string>> vars_;
};

// The environment a fresh interpreter starts with: PATH holding the home
// directory (the drive named by the first line of C:\CRV.CFG, C: when it
// cannot be read) and PROMPT.
Environment defaultEnvironment();

struct Context {
  Environment env;
  bool echo = true;
  bool exitRequested = false;
  bool clearedScreen = false;  // the last command was CLS
  int lastStatus = 0;
};

// An internal command: true when the word names one (it then ran).
bool runInternal(Context& ctx, const std::string& upperWord, const std::string& tail, Output& out);

// COPY, in its own file for its size.
void copyCommand(Context& ctx, const std::string& tail, Output& out);

// ---- Helpers over the drive layer shared by the internal commands.

Dos& dos();
std::string upper(std::string_view s);
// The directory part of a DOS path, with its "\" or ":" ("C:\X\" of
// "C:\X\A.TXT", "A:" of "A:B.TXT", "" of "B.TXT"), and the name after it.
std::string dirPart(const std::string& path);
std::string namePart(const std::string& path);
// The path to list: a directory (or "X:", or a path ending in "\") becomes
// its "*.*".
std::string listSpec(const std::string& path);
bool isAllFiles(const std::string& name);  // "*.*", "????????.???" and the like

// DOS's words for a critical error of the drive a path names ("Not ready
// reading drive A", "Write protect error writing drive A"); "" when the
// code is no critical error.
std::string criticalText(int code, const std::string& path, bool writing);

struct Entry {
  std::string name;  // 8.3, as listed
  uint8_t attr = 0;
  uint64_t size = 0;
  DosStamp stamp;
};
// Every entry find first / find next gives for the spec and mask; the DOS
// error of find first when there is none.
int findAll(const std::string& spec, uint8_t mask, std::vector<Entry>& out);

// A DOS wildcard name applied to a source name ("*.BAK" on "A.TXT" gives
// "A.BAK"), as COPY and REN build destination names.
std::string applyPattern(const std::string& pattern, const std::string& name);

}  // namespace crv::cmd
