// End-to-end testing on a real terminal: a program started in a pseudo-
// terminal with a terminal emulator (libvterm) reading what it writes, so
// that tests check the cells, colours and modes a user would see.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/keyboard.h"

struct VTerm;
struct VTermScreen;

namespace crv::test {

// A cell as the PC screen would hold it: code page 437 byte ('?' where the
// terminal shows a character the PC lacks) and attribute.
struct VtCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const VtCell&) const = default;
};

// A terminal emulator screen fed with output bytes.
class VtScreen {
 public:
  // Without altScreen the terminal has none (as GNU screen by default): the
  // program draws on the main screen, and what it leaves stays there.
  explicit VtScreen(int rows = 25, int cols = 80, bool altScreen = true);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int cols);
  // What the terminal answers (to queries in the output); taking empties it.
  std::string takeReplies();

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // 1-based, as the PC screen.
  VtCell cell(int row, int col) const;
  // The row's characters from col, n of them (to the end by default), in code page 437.
  std::string text(int row, int col = 1, int n = -1) const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  int cursorRow() const;
  int cursorCol() const;
  int bells() const { return bells_; }
  // The whole screen as text, for failure messages.
  std::string dump() const;

 private:
  friend struct VtCallbacks;
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  bool altScreenKnown_ = true;  // the terminal has an alternate screen at all
  int bells_ = 0;
  std::string replies_;
};

// How long a wait for the screen or the program's end lasts before it counts
// as failed. Generous: ctest runs the end-to-end cases side by side, under the
// sanitizers too, and a loaded machine is slow but not wrong; a passing wait
// ends as soon as its condition holds.
inline constexpr int kPtyWaitMs = 20000;

class PtyProgram {
 public:
  struct Options {
    std::vector<std::string> args;  // after argv[0]
    std::vector<std::string> env;   // "NAME=value", added to (and overriding) the test's own
    int rows = 25;
    int cols = 80;
    bool altScreen = true;  // the terminal has an alternate screen
  };

  // Start CRV_BIN_DIR/<program> (or an absolute path). Throws on failure to start.
  explicit PtyProgram(const std::string& program, Options options);
  PtyProgram(const std::string& program) : PtyProgram(program, Options{}) {}
  ~PtyProgram();  // kills the program if it still runs
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void send(std::string_view bytes);
  // A PC key as a terminal sends it.
  void sendKey(const Key& key);

  // Read output until the predicate holds (true) or the time is up (false).
  bool waitFor(const std::function<bool()>& ready, int timeoutMs = kPtyWaitMs);
  // Until the row from col starts with text.
  bool waitForText(int row, int col, const std::string& text, int timeoutMs = kPtyWaitMs);
  // Read whatever comes for this long.
  void drain(int ms);

  const VtScreen& screen() const { return vt_; }
  // The emulator itself, to write to it as another program would have.
  VtScreen& terminal() { return vt_; }
  VtCell cell(int row, int col) const { return vt_.cell(row, col); }
  std::string text(int row, int col = 1, int n = -1) const { return vt_.text(row, col, n); }
  bool cursorVisible() const { return vt_.cursorVisible(); }
  bool altScreen() const { return vt_.altScreen(); }
  std::string dump() const { return vt_.dump(); }

  // Resize the terminal (the program gets SIGWINCH).
  void resize(int rows, int cols);
  // The program's process id.
  pid_t pid() const { return pid_; }
  // True while the program is stopped (by SIGTSTP or SIGSTOP).
  bool stopped() const;
  void kill(int sig);
  // Wait for the program to end: its wait status, or nothing on time-out.
  std::optional<int> exitStatus(int timeoutMs = kPtyWaitMs);
  // The pseudo-terminal's settings as the program left them.
  termios ptyTermios() const;
  void setPtyTermios(const termios& t);
  // Output bytes read from the program so far.
  uint64_t bytesRead() const { return bytesRead_; }
  // Every byte the program wrote, for checks on the sequences themselves.
  const std::string& output() const { return output_; }

 private:
  // Wait up to ms for output or the program's end and take what came; false
  // when there was nothing more to wait for.
  bool step(int ms);
  bool reap(bool block);

  VtScreen vt_;
  int master_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;         // the program
  pid_t sessionPid_ = -1;  // the shell-like parent it runs under
  bool outputOpen_ = true;
  std::optional<int> status_;
  uint64_t bytesRead_ = 0;
  std::string output_;
};

}  // namespace crv::test
