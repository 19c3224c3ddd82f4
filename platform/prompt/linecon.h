// The frame of our DOS's line programs, the disk utilities (BACKUP,
// RESTORE, CHKDSK, DISKCOPY, SCAN) and the external commands (ATTRIB, FIND,
// MORE, SORT, TREE, XCOPY, MOVE, FC, DELTREE, MEM): how they write lines,
// pause, read answers, and start and end.
//
// They are line programs, as DOS's own were: they write lines that scroll
// (CR LF line ends) instead of drawing a screen of cells. Run by the
// command interpreter their output lands in the PC screen's
// pseudo-terminal and stays there; run at a shell prompt they write to the
// terminal, or into a file or pipe, as any command-line tool does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace crv {

class Clock;
class Dos;
struct Settings;

// The two families keep the ways their users know from DOS.
enum class LineStyle {
  // The disk utilities: keys from the console's input descriptor (standard
  // input), in one-key mode with Ctrl+C read as a key. Ctrl+C, Ctrl+Break
  // or the end of the input at a question end the utility ("^C", then
  // LineAbort); the rest of a key's sequence (an arrow's ESC [ A) goes with
  // it. Text goes out byte for byte; Y/N answers are echoed in upper case.
  Utility,
  // The external commands, whose standard input may be the data they
  // filter: keys from the controlling terminal, where Ctrl+C stays the
  // terminal's interrupt and ends the command, as DOS's break check does;
  // key() is -1 when there is no terminal or its input ended. Code page 437
  // text is shown as UTF-8 when the output is a terminal (and written as it
  // is into a file or pipe); Y/N answers are echoed as typed.
  Command,
};

// Ctrl+C or Ctrl+Break at a question, or the end of the input (Utility
// style): the user ends the program.
struct LineAbort {};

class LineConsole {
 public:
  // Keys from the controlling terminal, opened for each key (Command style).
  static constexpr int kControllingTerminal = -2;

  // Reads keys from `in` (or the controlling terminal), writes to `out`. A
  // terminal is put into one-key mode only while a key is awaited, and
  // given back at once (also when a SIGTERM, SIGHUP or SIGQUIT ends the
  // program in that moment).
  LineConsole(int in, int out, LineStyle style);
  ~LineConsole();
  LineConsole(const LineConsole&) = delete;
  LineConsole& operator=(const LineConsole&) = delete;

  // Text with "\n" as line ends; written as CR LF, as DOS writes them.
  void print(std::string_view text);
  void line(std::string_view text = "") {
    print(text);
    print("\n");
  }
  void flush();

  // One key, without echo (the first byte of what the key sends); see
  // LineStyle for Ctrl+C and the end of the input.
  int key();
  // Whether keys come from a terminal, someone there to answer.
  bool keysFromTerminal() const;
  // Whether the output is a terminal (the PC screen), not a file or pipe.
  bool toTerminal() const { return tty_; }
  // "Press any key to continue . . ." and a key.
  void pressAnyKey();
  // "Strike any key when ready . . ." and a key.
  void strikeAnyKey();
  // The question, then one of `letters` (upper case; other keys are
  // ignored), echoed with a line end and returned in upper case; -1 when
  // the input ends first (nothing echoed).
  int choose(std::string_view question, std::string_view letters);
  // The question, then Y or N; true for Y. The end of the input is N.
  bool yesNo(std::string_view question);

 private:
  int in_, out_;
  LineStyle style_;
  bool tty_;  // the output is a terminal
  std::string pending_;
};

// All of standard input, for a filter reading its data.
std::string readStandardInput();
// Standard input in pieces, for a filter reading its data as a stream: up
// to n bytes (fewer at the end, and at the keyboard a line as it is
// typed); 0 once it has ended (at the keyboard with Ctrl+Z, as in
// readStandardInput).
size_t readStandardInputBlock(char* buf, size_t n);
// The rows and columns of the terminal that standard output, or else
// standard error, is; false when neither is a terminal of a usable size.
bool lineTerminalSize(int& rows, int& cols);
// A number with DOS's thousands separators ("1,457,664"), right-aligned in
// a field of `width`.
std::string groupedNumber(uint64_t n, int width = 0);

// What a line program works with.
struct LineSession {
  Dos& dos;
  LineConsole& con;  // standard output, and the keys
  LineConsole& err;  // standard error
  Clock& clock;      // the DOS clock
  const Settings& settings;
};

// A line program's main(): --help, --version and a refused --x first
// (under the lower-case `name`, the host file name); then the settings, the
// drives (the current drive and directory from the working directory), the
// DOS clock and the consoles on standard input, output and error; then
// body(session, command tail). Returns the errorlevel the body returned,
// `abortLevel` when the user ended it (LineAbort), and 1 after an error
// report on standard error ("NAME: ...", NAME as given).
int runLineProgram(const char* name, int argc, char** argv, LineStyle style, int abortLevel,
                   const std::function<int(LineSession&, const std::string& tail)>& body);

}  // namespace crv
