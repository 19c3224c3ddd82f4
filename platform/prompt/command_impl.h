// Inside the command interpreter: the output a command writes to, the
// environment, and the internal commands. Only platform/command*.cpp use it.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dosfind.h"
#include "platform/dos/dosnames.h"
#include "platform/pc/clock.h"
#include "platform/pc/keyboard.h"
#include "platform/prompt/command.h"

namespace crv {
struct OwnProgram;
}

namespace crv::cmd {

// What the interpreter says of a drive letter that names no drive.
inline constexpr const char* kInvalidDriveText = "Invalid drive";

// Where a command's standard output goes: the PC screen through the console,
// nowhere (NUL), or a host file descriptor (a redirection or a pipe). What
// goes to a file is gathered into blocks, so that a long listing costs a
// write a block, not two a line; it is all written by flush(), at the
// latest when the Output ends.
class Output {
 public:
  static Output console() { return Output(kConsole, -1); }
  static Output null() { return Output(kNull, -1); }
  static Output fd(int fd) { return Output(kFd, fd); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { flush(); }

  void write(std::string_view text);
  void line(std::string_view text = {}) {
    write(text);
    write("\r\n");
  }
  // Hand what is gathered to the file.
  void flush();
  bool isConsole() const { return kind_ == kConsole; }
  // A write to the file stored fewer bytes than it was given; error is the
  // host's reason. Known once what was gathered is flushed.
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  enum Kind { kConsole, kNull, kFd };
  static constexpr size_t kBlock = 64 * 1024;
  Output(Kind k, int fd) : kind_(k), fd_(fd) {}
  Kind kind_;
  int fd_;
  std::string pending_;  // for the file, not written yet
  bool failed_ = false;  // a write to the file failed (a full disk): the rest is dropped
  int error_ = 0;
};

// Lines that stop for a key each time a screenful has gone by, when they go
// to the screen and paging is on (DIR /P, HELP); "(continuing X)" after
// the key when a text is set.
class PagedLines {
 public:
  PagedLines(Output& out, bool paging) : out_(out), paging_(paging && out.isConsole()) {}
  void line(const std::string& text);
  std::string continuing;

 private:
  Output& out_;
  bool paging_;
  int lines_ = 0;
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

class Interpreter;

// A batch file being run: its text, its parameters and where it is.
struct Batch {
  std::string host;               // the file
  std::string text;               // read once when it starts, up to a Ctrl-Z
  std::vector<std::string> args;  // %0 and the parameters
  size_t shift = 0;               // SHIFTs so far: %n is args[shift + n]
  size_t pos = 0;                 // where the next line starts
  bool ended = false;             // GOTO to no label, or another batch file took over
  bool jumpedBack = false;        // a GOTO to a label above: the batch file loops
  // A batch file named without CALL: it runs in place of this one, which
  // never resumes (as DOS does).
  bool chained = false;
  std::string chainHost;
  std::vector<std::string> chainArgs;
  // The parameter %n, "" past the last.
  std::string param(size_t n) const {
    return shift + n < args.size() ? args[shift + n] : std::string();
  }
};

// The deepest CALL nesting; a batch file calling itself without end stops
// there instead of eating the machine.
inline constexpr int kMaxCallDepth = 32;

struct Context {
  Environment env;
  bool echo = true;
  bool exitRequested = false;
  bool clearedScreen = false;  // the last command was CLS
  int lastStatus = 0;
  int errorLevel = 0;     // what IF ERRORLEVEL tests: the exit code of the last program
  bool inFor = false;     // a FOR is running its command
  bool breakOn = false;   // BREAK: kept and shown; Ctrl+C is checked between batch lines either way
  bool verifyOn = false;  // VERIFY: kept and shown
  Interpreter* interp = nullptr;
  Batch* batch = nullptr;  // the innermost batch file running
  int callDepth = 0;
  // Every batch file ends (Ctrl+C answered Y, CALL nested too deep); the
  // prompt or the caller of runCommand carries on.
  bool batchAbort = false;
};

// The interpreter: runs lines, batch files and the prompt over one Context.
class Interpreter {
 public:
  explicit Interpreter(Context& ctx) : ctx_(ctx) { ctx_.interp = this; }

  // calling: the line follows CALL, so a batch file it names first nests.
  void runLine(const std::string& line, bool pipes = true, bool calling = false);
  void prompt();
  std::string promptText();
  // CALL's tail: a batch file runs nested and this one resumes after it;
  // anything else runs as on its own line.
  void call(const std::string& tail);
  // Between batch lines: the screen shown now and then, and a Ctrl+C or
  // Ctrl+Break typed meanwhile answered with "Terminate batch job (Y/N)?".
  void checkBreak();
  // Ask "Terminate batch job (Y/N)?" after a break in a batch file, after
  // "^C" unless the program broken off has shown it already.
  void askTerminate(bool showBreak = true);

 private:
  // At the back edge of a batch loop (a GOTO upwards, a chain): a loop
  // that runs for ever waits for the next millisecond here, so that it
  // costs next to nothing while it waits for its Ctrl+C.
  void paceLoop();
  void runPart(const CommandPart& part, int inFd, int outFd, Output& out, bool calling);
  // dosWords: a DOS program, which gets its words as typed; own: the
  // product's program the file is, nullptr for any other.
  void runProgram(const std::string& host, bool dosWords, const OwnProgram* own,
                  const CommandPart& part, int inFd, int outFd);
  void runBatch(const std::string& host, const std::vector<std::string>& args);
  void runBatchLines(Batch& b);

  Context& ctx_;
  int64_t lastPresent_ = 0;
  int64_t lastBackEdge_ = 0;
};

// The host's PATH ("/usr/bin:/bin" where it is not set) as its absolute
// directories, in order: a relative entry would depend on where the current
// DOS directory happens to be.
std::vector<std::string> hostPathDirs();

// ---- DOS programs in the DOS machine (DOSBox)

// The settings file's [dos programs] section:
//   engine = dosbox       ; or none: DOS programs are refused as before
//   cycles = 10000        ; DOSBox's speed (auto, max, fixed n ...)
//   fullscreen = no       ; yes: DOSBox takes the whole screen
//   mixer.nosound = true  ; any SECTION.KEY: that line of DOSBox's own
//                         ; configuration, in its section
struct DosMachineSettings {
  bool enabled = true;
  std::string cycles;  // "" leaves DOSBox's own
  bool fullscreen = false;
  struct Line {
    std::string section, key, value;
  };
  std::vector<Line> extra;
  static DosMachineSettings fromSection(const std::map<std::string, std::string>& section);
};

// The files of one run in the private directory dir: DOSBox's configuration
// (its autoexec mounting every ready drive under its letter, floppies as
// floppies, with their labels, and a private drive holding RUN.BAT), and
// RUN.BAT, which sets the environment, the current directory of each drive
// and the current drive, runs the program (its DOS path and the tail as
// typed; from the private drive, where the caller links it, when
// fromPrivateDrive) and writes its ERRORLEVEL into resultFile.
struct DosMachinePlan {
  std::string conf;
  std::string batch;
  char privateLetter = 0;  // 0: every letter is taken, nothing to run
  std::string resultFile;
  std::vector<std::pair<std::string, std::string>> links;  // drive root, link under dir
};
DosMachinePlan planDosMachine(const DosMachineSettings& settings, const std::string& dir,
                              const std::string& programDos, const std::string& tail,
                              const Environment& env, bool fromPrivateDrive = false);

// Run a DOS program (its host file and DOS path) in DOSBox and wait for it
// (its window closed is its end too); ERRORLEVEL is its return code.
// Refused with a line and errorlevel 1 where there is no graphical display or
// no DOSBox.
void runDosMachine(Context& ctx, const std::string& programHost, const std::string& programDos,
                   const std::string& tail);

// Whether DOSBox knows a file by the DOS path the drive layer gives it: every
// name of the path below the drive's root is the host's own name in upper
// case. A long name's alias is ours alone (DOSBox makes short names of its
// own), so such a program is run through a link of that name.
bool dosboxKnowsPath(const std::string& host, const std::string& dos, const std::string& root);

// Replace %0-%9, %NAME%, %ERRORLEVEL% and %% in a batch line.
std::string expandBatchLine(const std::string& line, const Batch& batch, const Environment& env,
                            int errorLevel);

// An internal command: true when the word names one (it then ran).
bool runInternal(Context& ctx, const std::string& upperWord, const std::string& tail, Output& out);

// The internal commands, one procedure each; the table in
// command_table.cpp maps the words to them.
using CommandProc = void (*)(Context& ctx, const std::string& tail, Output& out);
struct InternalCommand {
  const char* name;
  CommandProc run;
  const char* help;  // HELP's line
};
std::span<const InternalCommand> internalCommands();

// DATE and TIME's forms: "mm-dd-yy" (or yyyy, "/" or "." between) and
// "hh[:mm[:ss[.xx]]][a|p]"; false for a value DOS refuses.
bool parseDosDate(const std::string& text, int& month, int& day, int& year);
bool parseDosTime(const std::string& text, int& hour, int& minute, int& second);
std::string dosDateText(const DateTime& t);                  // "Tue 02-04-1992"
std::string dosTimeText(const DateTime& t, int hundredths);  // " 9:30:00.00a"

void copyCommand(Context& ctx, const std::string& tail, Output& out);
void delCommand(Context& ctx, const std::string& tail, Output& out);
void dirCommand(Context& ctx, const std::string& tail, Output& out);
void cdCommand(Context& ctx, const std::string& tail, Output& out);
void mdCommand(Context& ctx, const std::string& tail, Output& out);
void rdCommand(Context& ctx, const std::string& tail, Output& out);
void renCommand(Context& ctx, const std::string& tail, Output& out);
void typeCommand(Context& ctx, const std::string& tail, Output& out);
void echoCommand(Context& ctx, const std::string& tail, Output& out);
void clsCommand(Context& ctx, const std::string& tail, Output& out);
void verCommand(Context& ctx, const std::string& tail, Output& out);
void setCommand(Context& ctx, const std::string& tail, Output& out);
void pathCommand(Context& ctx, const std::string& tail, Output& out);
void promptCommand(Context& ctx, const std::string& tail, Output& out);
void exitCommand(Context& ctx, const std::string& tail, Output& out);
void remCommand(Context& ctx, const std::string& tail, Output& out);
void dateCommand(Context& ctx, const std::string& tail, Output& out);
void timeCommand(Context& ctx, const std::string& tail, Output& out);
void volCommand(Context& ctx, const std::string& tail, Output& out);
void breakCommand(Context& ctx, const std::string& tail, Output& out);
void verifyCommand(Context& ctx, const std::string& tail, Output& out);
void helpCommand(Context& ctx, const std::string& tail, Output& out);
void callCommand(Context& ctx, const std::string& tail, Output& out);
void gotoCommand(Context& ctx, const std::string& tail, Output& out);
void ifCommand(Context& ctx, const std::string& tail, Output& out);
void forCommand(Context& ctx, const std::string& tail, Output& out);
void shiftCommand(Context& ctx, const std::string& tail, Output& out);
void pauseCommand(Context& ctx, const std::string& tail, Output& out);
void doskeyCommand(Context& ctx, const std::string& tail, Output& out);

// ---- Helpers over the drive layer shared by the internal commands.

// Read one of the keys Y and N from the keyboard, echoed on the screen.
bool askYesNo();
// Keys that break a batch file or a typed line: Ctrl+C and Ctrl+Break.
bool isBreakKey(const Key& k);
std::vector<std::string> names(const std::vector<std::string>& args);  // the non-switches
bool hasSwitch(const std::vector<std::string>& args, char letter);
std::string trimLeft(const std::string& s);
// The drive a path names, 0-based; the current drive when it names none.
int driveOf(const std::string& path);
std::string currentDirText(int drive);  // "C:\\DIR"

Dos& dos();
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

using Entry = DosEntry;
// Every entry find first / find next gives for the spec and mask; the DOS
// error of find first when there is none.
int findAll(const std::string& spec, uint8_t mask, std::vector<Entry>& out);

// A DOS wildcard name applied to a source name ("*.BAK" on "A.TXT" gives
// "A.BAK"), as COPY and REN build destination names.
std::string applyPattern(const std::string& pattern, const std::string& name);

}  // namespace crv::cmd
