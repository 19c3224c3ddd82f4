// The window backend: the PC text screen in a window of its own, drawn as
// the VGA draws text mode (platform/window/vgatext.h), with the keyboard as the
// BIOS sees it (real Shift, Ctrl, Alt and lock keys in the shift-state
// bytes), the mouse driver fed from the window's mouse, and the speaker's
// tones played as square waves.
//
// The window keeps a 4:3 picture, as a VGA monitor shows 720 x 400, at the
// largest whole multiple that fits (platform/window/scaler.h); Alt+Enter switches
// full screen. Only the changed cells are scaled and sent to the display; an
// idle window sends nothing and waits in poll() on the display connection,
// the program's other descriptor and its deadlines.
//
// Settings ([screen] section of the settings file; the environment wins):
//   aspect = yes   ; no: square pixels, 720 x 400 at whole multiples
//                  ; (CORVELLE_ASPECT=0/1)
// The [terminal] section's sound = off (CORVELLE_SOUND=off) silences it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc/backend.h"
#include "platform/pc/speaker.h"
#include "platform/window/directpicture.h"
#include "platform/window/psffont.h"
#include "platform/window/scaler.h"
#include "platform/window/vgatext.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace crv {

struct Settings;

struct WindowOptions {
  bool aspect = true;
  bool sound = true;
  std::string title = "Corvelle";
  static WindowOptions fromSettings(const Settings* settings);
};

// The name the desktop knows the windows by: the launcher's
// (corvelle.desktop), as their X class and Wayland app id.
constexpr const char* kAppId = "corvelle";

// Where a window stood, handed to the program that replaces this one
// through the environment, so that it opens at the same place and size.
constexpr const char* kWindowPlaceVariable = "CORVELLE_WINDOW_PLACE";

// The square wave of a tone: `ticks` of the PC timer (18.2 a second) at
// `freq` Hz, as signed 16-bit samples at `rate`; silence below 20 Hz.
std::vector<int16_t> squareWave(int freq, double ticks, int rate);

class WindowBackend : public Backend {
 public:
  explicit WindowBackend(const WindowOptions& options);
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  // Open the window (SDL's video driver as the environment chooses it). On
  // failure false, with the reason in *error.
  bool open(std::string* error);
  void close();

  void present(Machine& m) override;
  void pump(Machine& m) override;
  bool wait(Machine& m, int64_t deadlineMono, int extraFd = -1) override;
  void suspend() override;
  void resume(Machine& m) override;
  bool sendsCtrlEnter() const override { return true; }
  // SDL's clipboard: the desktop's own.
  void setClipboard(const std::string& utf8) override;
  std::optional<std::string> clipboard() override;

  const VgaText& text() const { return *text_; }
  SDL_Window* window() const { return window_; }
  // The picture's place in the window, in window pixels.
  void pictureRect(int& x, int& y, int& w, int& h) const;
  // Frames drawn and shown so far (an idle window adds none).
  uint64_t framesShown() const { return shown_; }
  // Tones are still queued for the sound device.
  bool tonesPlaying() const;

 private:
  void handleEvents(Machine& m, bool waited);
  void handle(Machine& m, const SDL_Event& e);
  void keyDown(Machine& m, const SDL_Event& e);
  void keyUp(Machine& m, const SDL_Event& e);
  void mouseAt(Machine& m, int x, int y, int buttons);
  void updateShift(Machine& m);
  void playTones(Machine& m);
  void closeIdleAudio(int64_t now);
  void closeAudio();
  void closeAll();  // audio, window and the video subsystem
  bool openWindow(std::string* error);
  void closeWindow();
  int displayFd() const;
  void pumpIfNeeded();
  // Closing the window is hanging up: the program ends as the terminal's
  // SIGHUP ends it, by the signal's default action.
  [[noreturn]] static void hangUp();

  WindowOptions options_;
  PcFont font16_, font8_;
  std::unique_ptr<VgaText> text_;
  SDL_Window* window_ = nullptr;
  int displayFd_ = -1;                     // the display connection, -1 when SDL has none to give
  bool displayTraffic_ = false;            // SDL's requests for us since the last read of it
  bool pictureSent_ = false;               // a picture sent straight since the last read
  std::unique_ptr<DirectPicture> direct_;  // straight to X or Wayland, where the window is on one
  SharpScaler scaler_;
  std::vector<uint32_t> scaled_;          // the picture at the window's size
  SDL_Surface* scaledSurface_ = nullptr;  // over scaled_, to blit from
  int scaledLines_ = 0;
  bool open_ = false;
  bool fullscreen_ = false;
  int windowedW_ = 0, windowedH_ = 0;  // the window's size before full screen
  bool needShow_ = true;
  uint64_t shown_ = 0;

  // Keyboard state the BIOS keeps from the keys themselves.
  bool lshift_ = false, rshift_ = false, lctrl_ = false, rctrl_ = false;
  bool lalt_ = false, ralt_ = false, insert_ = false;
  int altCode_ = 0;  // Alt+keypad digits: the number typed so far
  bool altDigits_ = false;
  bool dropText_ = false;  // the key just handled made the text event's character itself
  // Delivery paced so that the program sees each Alt press and mouse button
  // change before the next event (see handleEvents).
  bool heldForAlt_ = false, heldForMouse_ = false;
  // A lone Alt press is held back until the next key (or a short deadline)
  // shows whether it begins Alt+Enter, which switches full screen and must
  // not open the program's menu bar as well.
  bool altPending_ = false;
  int64_t altDueMs_ = 0;
  void deliverAlt(Machine& m);
  uint64_t mouseCallsAtHold_ = 0;
  int buttons_ = 0;
  int mouseX_ = 0, mouseY_ = 0;

  // CORVELLE_DISPLAY as it was before suspend() set it for the next program.
  std::string displayBefore_;
  bool displayWasSet_ = false;

  uint32_t audio_ = 0;  // the audio device, 0 while closed
  int audioRate_ = 0;
  int64_t audioIdleAt_ = -1;  // when the last queued tone has ended (monotonic ms)
};

}  // namespace crv
