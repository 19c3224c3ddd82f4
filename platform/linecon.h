// The console of our DOS's line programs: lines written to standard output
// and one-key answers read from standard input, as a DOS program's console
// is.
//
// The programs are line programs: they write lines that scroll, as DOS's
// own utilities did, instead of drawing a screen of cells. Run by the
// command interpreter their output lands in the PC screen's pseudo-terminal
// and stays there; run at a shell prompt they write to the terminal as any
// command-line tool does.
#pragma once

#include <string>
#include <string_view>

namespace crv {

// Ctrl+C or Ctrl+Break at a question, or the end of the input: the user
// ends the program.
struct LineAbort {};

class LineConsole {
 public:
  // Reads keys from `in`, writes to `out`. On a terminal `in` is put into
  // one-key mode only while a key is awaited, and given back at once.
  LineConsole(int in, int out);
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

  // One key, without echo (the first byte of what the key sends). Ctrl+C,
  // Ctrl+Break and the end of the input throw LineAbort.
  int key();
  // "Press any key to continue . . ." and a key.
  void pressAnyKey();
  // "Strike any key when ready . . ." and a key.
  void strikeAnyKey();
  // The question, then Y or N (other keys are ignored); the answer is echoed.
  bool yesNo(std::string_view question);

 private:
  int in_, out_;
  std::string pending_;
};

}  // namespace crv
