// The terminal backend: the PC screen shown on the user's terminal and the
// terminal's keys and mouse turned into PC input.
//
// The terminal is set up as a stack of modes (alternate screen, autowrap off,
// mouse and focus reports, bracketed paste, xterm's meta-sends-escape, the
// keyboard protocols that can report Ctrl+Enter) on top of raw mode, and taken down again by one
// path that is safe inside a signal handler: on a normal end, an error report, SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, a crash, a stop (SIGTSTP) and before another program takes the terminal.
//
// Settings: COLORTERM=truecolor|24bit or CORVELLE_TRUECOLOR=1 draws the exact
// VGA colours (CORVELLE_TRUECOLOR=0 keeps the sixteen ANSI colours);
// NO_COLOR (set and not empty) draws in the terminal's own colours, with
// reverse video where the PC's background is the lighter colour (the menu
// bar, highlights, selections), except in another program's PC screen;
// CORVELLE_SOUND=off silences the speaker, =bell (the default) rings the
// terminal bell once for each frame that sounded something. The settings
// file can say the same in its [terminal] section:
//   [terminal]
//   truecolor = yes      ; or no; unset: as COLORTERM says
//   sound = off          ; or bell
// and the environment variables win over it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/terminput.h"
#include "platform/pc/backend.h"
#include "platform/pc/screen.h"

namespace crv {

struct Settings;

// What a terminal shows besides ASCII: UTF-8, ISO 8859-1, or nothing, as
// the locale's character set says, and its line-drawing set as its
// terminfo entry has it (acsc, smacs, rmacs). Where there is no UTF-8 the
// PC's boxes, shades and arrows are drawn with that set, or failing it
// with ASCII look-alikes; what is left is a '?'.
struct TerminalCharset {
  enum class Encoding { Utf8, Latin1, Ascii };
  Encoding encoding = Encoding::Utf8;
  // The terminal's character for each VT100 line-drawing character (q the
  // horizontal line, x the vertical one, l the top left corner ...), 0 where
  // it has none; and what switches to that set and back.
  char lines[128] = {};
  std::string enterLines, leaveLines;
  std::string enableLines;  // once, before the set is first used

  // The character set of the locale that LC_ALL, LC_CTYPE and LANG name
  // (read without changing the program's own locale); when that locale is
  // not installed, the character set its name gives.
  static Encoding localeEncoding();
  // The locale's encoding, and for one without UTF-8 the line-drawing set of
  // the terminal type.
  static TerminalCharset forTerminal(const char* termType);
  // The VT100 line-drawing set of terminfo's acsc: pairs of the VT100
  // character and the terminal's own.
  void setLines(std::string_view acsc, std::string enter, std::string leave,
                std::string enable = "");
};

struct TerminalOptions {
  bool truecolor = false;
  bool noColor = false;  // NO_COLOR
  bool bell = true;
  // Whether the terminal has an alternate screen: 1 yes, 0 no, -1 find out
  // (hasAlternateScreen). [terminal] altscreen = yes | no | auto, or
  // CORVELLE_ALTSCREEN=1 | 0, for a terminal that is not what it seems.
  int altScreen = -1;
  TerminalCharset charset;  // from the locale and TERM
  static TerminalOptions fromEnvironment() { return fromSettings(nullptr); }
  // The settings file's [terminal] section, then the environment.
  static TerminalOptions fromSettings(const Settings* settings);
};

// Turns frames of the PC screen into terminal output: only the cells that
// changed since the last frame, with a colour change only where the
// attribute changes. Knows nothing of file descriptors.
class FrameEncoder {
 public:
  explicit FrameEncoder(bool truecolor = false, bool noColor = false)
      : truecolor_(truecolor), noColor_(noColor) {}
  FrameEncoder(bool truecolor, bool noColor, const TerminalCharset& charset);

  // The bytes that take a terminal from the last frame to this one; empty
  // when nothing changed.
  std::string encode(const Screen& s, int cursorRow, int cursorCol, bool cursorVisible);
  // The last row of the last frame that shows anything (a character, or a
  // colour other than black behind a blank); 0 when it is all blank.
  int lastUsedRow() const;
  // The next frame is drawn whole (a new or resized terminal, after a stop).
  void invalidate() { valid_ = false; }
  // The terminal shows this screen already, in colours and at a cursor
  // place unknown to us: the next frame sends only the cells that differ.
  void adopt(const Screen& s);
  // The terminal is another program's PC screen, which goes on where this
  // program's cursor is when it ends: a hidden cursor is put in its place
  // too, at the end of every frame that moved it.
  void keepHiddenCursorPlace(bool on) { keepPlace_ = on; }

  // The colour setting for a PC attribute.
  std::string sgr(uint8_t attr) const;

  // What stands on a terminal too small for the screen.
  static std::string tooSmallText(int screenRows, int termCols, int termRows);

 private:
  void moveTo(std::string& out, int row, int col);
  void put(std::string& out, uint8_t ch);
  // Each screen byte as the terminal takes it: bytes of UTF-8 (empty text:
  // cp437ToUtf8), or one byte, of the line-drawing set where lines_ says so.
  struct Glyph {
    char byte = 0;
    bool line = false;
  };
  bool utf8_ = true;
  Glyph glyphs_[256] = {};
  std::string enterLines_, leaveLines_;
  bool inLines_ = false;  // the terminal is in its line-drawing set
  bool truecolor_;
  bool noColor_;
  bool keepPlace_ = false;
  bool valid_ = false;
  std::vector<Cell> last_;
  int lastRows_ = 0;
  int attr_ = -1;            // the terminal's colours, -1 unknown
  int row_ = -1, col_ = -1;  // the terminal's cursor, -1 unknown
  bool cursorShown_ = true;  // as the terminal has it
};

// True when this program runs inside another Corvelle program's PC screen
// (the command interpreter marks its programs' environment so).
bool onPcScreen();
constexpr const char* kPcScreenVariable = "CORVELLE_PC_SCREEN";

// Whether a terminal of the type has an alternate screen, as far as can be
// told: inside GNU screen (STY set, not inside tmux) only when a screenrc
// says "altscreen on", its default being off; otherwise what the type's
// terminfo entry says (smcup), and yes for a type terminfo does not know.
bool hasAlternateScreen(const char* termType);

class TerminalBackend : public Backend {
 public:
  TerminalBackend() : TerminalBackend(TerminalOptions::fromEnvironment()) {}
  explicit TerminalBackend(const TerminalOptions& options);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Take the controlling terminal (or standard input and output when they
  // are a terminal). On failure false, with the reason in *error.
  bool open(std::string* error);
  // Give the terminal back as it was found. Done by the destructor too.
  void close();

  void present(Machine& m) override;
  void pump(Machine& m) override;
  bool tooSmall(const Machine& m) const override;
  bool wait(Machine& m, int64_t deadlineMono, int extraFd = -1) override;
  void suspend() override;
  void resume(Machine& m) override;
  void adoptShown(const Screen& s) override;
  // OSC 52: the terminal, or tmux, xterm with allowWindowOps, kitty, foot,
  // WezTerm ..., puts the text on the desktop's clipboard; one that does
  // not know the sequence ignores it.
  void setClipboard(const std::string& utf8) override;

  // Bytes written to the terminal so far.
  uint64_t bytesWritten() const { return written_; }
  // The program draws on the terminal's own alternate screen, which goes
  // away when it ends. Without one (or on another program's PC screen) it
  // draws on the main screen, and what it drew stays there.
  bool ownScreen() const { return ownScreen_; }

 private:
  void handleSignals(Machine& m);
  void readSize();
  void readInput(Machine& m, bool waited);
  bool reading(const Machine& m);
  bool canDeliver(const Machine& m) const;
  void deliverQueued(Machine& m);
  void queueParsed(const Machine& m);
  void writeAll(const std::string& bytes);
  // Input read while the screen is too small to show is kept up to this many
  // events (reading goes on so that Ctrl+C can still end the program).
  static constexpr size_t kMaxQueued = 4096;

  TerminalOptions options_;
  FrameEncoder encoder_;
  TermInput input_;
  std::deque<InputEvent> queued_;  // read but not yet handed over
  bool heldForMouse_ = false;      // a mouse report went out; the rest waits
  uint64_t mouseCallsAtReport_ = 0;
  bool open_ = false;
  int termCols_ = 0, termRows_ = 0;  // 0 when the terminal does not say
  bool tooSmallShown_ = false;
  int64_t pendingSince_ = -1;  // when input began to wait for the ESC delay
  int64_t lastBytesAt_ = -1;   // when the terminal last sent bytes or reading began again
                               // (a paste's deadline)
  bool reading_ = false;       // the terminal was read at the last look
  bool ownScreen_ = true;
  uint64_t written_ = 0;
};

}  // namespace crv
