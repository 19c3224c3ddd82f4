#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <signal.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/host/settings.h"
#include "platform/host/terminal.h"
#include "platform/pc/machine.h"
#include "platform/window/directpicture.h"
#include "platform/window/icon.h"
#include "platform/window/scaler.h"

namespace crv {

WindowOptions WindowOptions::fromSettings(const Settings* settings) {
  WindowOptions o;
  if (settings) {
    if (const auto a = settings->yesNo("screen", "aspect")) o.aspect = *a;
  }
  if (const char* a = std::getenv("CORVELLE_ASPECT")) {
    if (std::string(a) == "0") o.aspect = false;
    if (std::string(a) == "1") o.aspect = true;
  }
  // One sound setting for both backends: off is off, anything else sounds.
  o.sound = TerminalOptions::fromSettings(settings).bell;
  return o;
}

// The PC timer runs at 1193182 / 65536 Hz.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

std::vector<int16_t> squareWave(int freq, double ticks, int rate) {
  const auto n = static_cast<size_t>(std::lround(std::max(0.0, ticks) / kTicksPerSecond * rate));
  std::vector<int16_t> out(n, 0);
  if (freq < 20 || freq >= rate / 2) return out;  // inaudible, or beyond what the rate can carry
  constexpr int16_t kLevel = 6000;                // loud enough, far from clipping
  for (size_t i = 0; i < n; ++i) {
    // Half periods counted in whole samples: the level flips at each.
    const int64_t half = static_cast<int64_t>(i) * 2 * freq / rate;
    out[i] = (half % 2) ? -kLevel : kLevel;
  }
  return out;
}

namespace {

std::string sdlError(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

struct Place {
  int x = 0, y = 0, w = 0, h = 0;
  bool fullscreen = false;
  bool known = false;
};

Place placeFromEnvironment() {
  Place p;
  const char* v = std::getenv(kWindowPlaceVariable);
  int full = 0;
  if (v && std::sscanf(v, "%d,%d,%d,%d,%d", &p.x, &p.y, &p.w, &p.h, &full) == 5 && p.w > 0 &&
      p.h > 0 && p.w <= 16384 && p.h <= 16384) {
    p.fullscreen = full != 0;
    p.known = true;
  }
  ::unsetenv(kWindowPlaceVariable);  // for this program only, not its children
  return p;
}

// The desktop knows the windows by the launcher's name (corvelle.desktop):
// the X class and the Wayland app id, which SDL reads from the environment
// as its video driver starts. Set for that moment only, so that a program
// started from ours (one of the user's own) does not take our name; a name
// the user gave stays.
bool initVideo() {
  constexpr const char* kNames[] = {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"};
  bool set[2] = {};
  for (int i = 0; i < 2; ++i)
    set[i] = !std::getenv(kNames[i]) && ::setenv(kNames[i], kAppId, 0) == 0;
  SDL_SetHint("SDL_APP_ID", kAppId);  // where SDL takes it from a hint instead
  const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  for (int i = 0; i < 2; ++i)
    if (set[i]) ::unsetenv(kNames[i]);
  return ok;
}

// The launcher's icon, drawn once.
void setIcon(SDL_Window* window) {
  constexpr int kSize = 64;
  static const std::vector<uint32_t> pixels = drawRectPicture(launcherIconSvg(), kSize);
  if (pixels.empty()) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels.data()), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

namespace {

const char* const kNoDisplay =
    "cannot open a window: no graphical display (DISPLAY or WAYLAND_DISPLAY)";

bool userVideoDriver() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && *asked;
}

// SDL's drivers for the display systems this session has, in SDL's own
// order ("" for none).
std::string sessionVideoDrivers() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  std::string drivers;
  if (set("DISPLAY")) drivers = "x11";
  if (set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The video driver SDL chose shows a window to the user: X11 or Wayland,
// or whatever the user named in SDL_VIDEODRIVER.
bool realVideoDriver() {
  if (userVideoDriver()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string d = driver;
  return d == "x11" || d == "wayland";
}

}  // namespace

WindowBackend::WindowBackend(const WindowOptions& options) : options_(options) {}

WindowBackend::~WindowBackend() {
  close();
}

void WindowBackend::hangUp() {
  SDL_Quit();
  ::signal(SIGHUP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

bool WindowBackend::open(std::string* error) {
  if (open_) return true;
  // Without a display the font is no matter: that is said first.
  if (!userVideoDriver() && sessionVideoDrivers().empty()) {
    if (error) *error = kNoDisplay;
    return false;
  }
  if (!text_) {
    if (!loadPcFonts(font16_, font8_, error)) return false;
    text_ = std::make_unique<VgaText>(font16_, font8_);
  }
  // SIGINT and SIGTERM end the program as they do in a terminal, not as a
  // quit event the programs would never look at.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Without a display system SDL settles for a driver that draws nowhere
  // (offscreen, dummy): the program would run on in a window nobody can see
  // or type into. So SDL tries only the display systems the session names,
  // unless the user chose a driver.
  const std::string drivers = sessionVideoDrivers();
  if (!userVideoDriver()) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (!initVideo()) {
    if (error) *error = userVideoDriver() ? sdlError("cannot open a window") : kNoDisplay;
    return false;
  }
  if (!realVideoDriver()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = kNoDisplay;
    return false;
  }
  // Where SDL's window surface is used at all (platform/window/directpicture.h),
  // the video driver's own image of the window rather than a texture of a
  // 3D renderer, whose library and threads an idle text screen does not
  // need. Only on Wayland has SDL no such image; there the renderer's
  // texture is the one window surface there is.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !driver || std::string(driver) != "wayland") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!openWindow(error)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  open_ = true;
  return true;
}

bool WindowBackend::openWindow(std::string* error) {
  Place place = placeFromEnvironment();
  if (!place.known) {
    // The largest whole multiple of the picture that fits the desktop comfortably.
    const int baseH = options_.aspect ? 540 : 400;
    int k = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      k = std::max(1, std::min(usable.w * 9 / 10 / VgaText::kWidth, usable.h * 9 / 10 / baseH));
    }
    place.x = place.y = SDL_WINDOWPOS_CENTERED;
    place.w = VgaText::kWidth * k;
    place.h = baseH * k;
  }
  // Made hidden and shown once its icon is set, so that the desktop never
  // sees the window without it.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), place.x, place.y, place.w, place.h, flags);
  if (!window_) {
    if (error) *error = sdlError("cannot open a window");
    return false;
  }
  fullscreen_ = place.fullscreen;
  setIcon(window_);
  SDL_ShowWindow(window_);
  SDL_SetWindowMinimumSize(window_, VgaText::kWidth / 4, 100);
  // Changed rectangles only, so nothing is drawn or sent while the screen
  // stands still: straight to the display system where the window is on X
  // or Wayland (platform/window/directpicture.h), through SDL's window surface
  // elsewhere.
  direct_ = DirectPicture::attach(window_);
  if (!direct_ && !SDL_GetWindowSurface(window_)) {
    if (error) *error = sdlError("cannot draw in the window");
    closeWindow();
    return false;
  }
  // The PC's pointer is the mouse driver's, drawn into the text.
  SDL_ShowCursor(SDL_DISABLE);
  if (text_) text_->invalidate();
  needShow_ = true;
  displayFd_ = displayFd();
  displayTraffic_ = true;
  return true;
}

void WindowBackend::closeWindow() {
  direct_.reset();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  displayFd_ = -1;
  if (scaledSurface_) SDL_FreeSurface(scaledSurface_);
  scaledSurface_ = nullptr;
  scaledLines_ = 0;
  scaler_.setSize(0, 0, 0, 0);
}

void WindowBackend::closeAudio() {
  if (!audio_) return;
  SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  audioIdleAt_ = -1;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowBackend::closeAll() {
  closeAudio();
  closeWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::close() {
  if (!open_) return;
  open_ = false;
  closeAll();
}

void WindowBackend::suspend() {
  if (!open_ || !window_) return;
  // The program that replaces this one opens its window where this one was.
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  char place[96];
  std::snprintf(place, sizeof place, "%d,%d,%d,%d,%d", x, y, w, h, fullscreen_ ? 1 : 0);
  ::setenv(kWindowPlaceVariable, place, 1);
  const char* before = std::getenv("CORVELLE_DISPLAY");
  displayWasSet_ = before != nullptr;
  displayBefore_ = before ? before : "";
  ::setenv("CORVELLE_DISPLAY", "window", 1);
  closeAll();
}

void WindowBackend::resume(Machine& m) {
  if (!open_ || window_) return;
  // The other program did not start: this one goes on in a window at the same place.
  if (displayWasSet_) {
    ::setenv("CORVELLE_DISPLAY", displayBefore_.c_str(), 1);
  } else {
    ::unsetenv("CORVELLE_DISPLAY");
  }
  std::string error;
  if (!initVideo() || !openWindow(&error)) {
    ::unsetenv(kWindowPlaceVariable);
    hangUp();  // nowhere left to show the program
  }
  present(m);
}

int WindowBackend::displayFd() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window_ || !SDL_GetWindowWMInfo(window_, &info)) return -1;
  switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
      return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
      return wl_display_get_fd(info.info.wl.display);
#endif
    default:
      return -1;
  }
}

void WindowBackend::pictureRect(int& x, int& y, int& w, int& h) const {
  int ow = 0, oh = 0;
  if (window_) SDL_GetWindowSize(window_, &ow, &oh);
  const int lines = text_ && text_->height() ? text_->height() : 400;
  // With the aspect kept the picture is 4:3 whatever the scan lines.
  const int baseW = VgaText::kWidth, baseH = options_.aspect ? 540 : lines;
  const int k = std::min(ow / baseW, oh / baseH);
  if (k >= 1) {
    w = baseW * k;
    h = baseH * k;
  } else if (int64_t{ow} * baseH <= int64_t{oh} * baseW) {
    w = ow;
    h = static_cast<int>(int64_t{ow} * baseH / baseW);
  } else {
    h = oh;
    w = static_cast<int>(int64_t{oh} * baseW / baseH);
  }
  x = (ow - w) / 2;
  y = (oh - h) / 2;
}

void WindowBackend::present(Machine& m) {
  if (!open_ || !window_) return;
  TextFrame f;
  f.cursorRow = m.console.row();
  f.cursorCol = m.console.col();
  f.cursorVisible = m.console.cursorVisible();
  if (m.mouse.installed() && m.mouse.visible() && m.screen.inside(m.mouse.row(), m.mouse.col())) {
    f.pointerRow = m.mouse.row();
    f.pointerCol = m.mouse.col();
  }
  f.phase = BlinkPhase::at(m.clock.monoMs());
  PixelRect dirty = text_->draw(m.screen, f);
  SDL_Surface* surface = direct_ ? nullptr : SDL_GetWindowSurface(window_);
  if (!direct_ && !surface) return;
  int px, py, pw, ph;
  pictureRect(px, py, pw, ph);
  if (pw != scaler_.dstWidth() || ph != scaler_.dstHeight() || text_->height() != scaledLines_) {
    scaler_.setSize(text_->width(), text_->height(), pw, ph);
    scaled_.assign(static_cast<size_t>(std::max(pw, 0)) * std::max(ph, 0), 0xFF000000u);
    scaledLines_ = text_->height();
    if (scaledSurface_) SDL_FreeSurface(scaledSurface_);
    scaledSurface_ = nullptr;
    if (!direct_) {
      scaledSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(scaled_.data(), pw, ph, 32, pw * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
      if (scaledSurface_) SDL_SetSurfaceBlendMode(scaledSurface_, SDL_BLENDMODE_NONE);
    }
    needShow_ = true;
  }
  if (needShow_) dirty = {0, 0, text_->width(), text_->height()};
  const PixelRect d = scaler_.scale(text_->pixels(), dirty, scaled_.data());
  if (d.empty() && !needShow_) {
    playTones(m);
    return;
  }
  if (direct_) {
    if (needShow_) {
      int ow = 0, oh = 0;
      SDL_GetWindowSize(window_, &ow, &oh);
      direct_->blackOutside(px, py, pw, ph, ow, oh);
    }
    direct_->put(scaled_.data(), pw, ph, d.x, d.y, d.w, d.h, px + d.x, py + d.y);
    direct_->flush();
    pictureSent_ = true;
    ++shown_;
  } else if (SDL_Surface* from = scaledSurface_) {
    if (needShow_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect part{d.x, d.y, d.w, d.h};
    SDL_Rect at{px + d.x, py + d.y, d.w, d.h};
    SDL_BlitSurface(from, &part, surface, &at);
    displayTraffic_ = true;
    if (needShow_) {
      SDL_UpdateWindowSurface(window_);
    } else {
      SDL_Rect shown{px + d.x, py + d.y, d.w, d.h};
      SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
    }
    ++shown_;
  }
  needShow_ = false;
  playTones(m);
}

// ---------------------------------------------------------------------------
// The speaker

namespace {

// ALSA's library reports each step of a failed open on standard error
// (about eight lines a try, where the machine has no sound card): for us no
// sound is no error, and the tones are simply not heard. SDL loads the
// library itself; loaded first here, it takes a handler that says nothing,
// and SDL then uses the same copy. Where the library is not installed
// there is nothing to quiet.
void quietAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void quietSoundLibrary() {
  static const bool done = [] {
    void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(lib, "snd_lib_error_set_handler")))
      set(quietAlsaReport);
    return true;  // kept loaded: the handler lives in this copy of the library
  }();
  (void)done;
}

}  // namespace

void WindowBackend::playTones(Machine& m) {
  const std::vector<Tone> tones = m.speaker.takeUnrenderedTones();
  if (tones.empty() || !options_.sound) return;
  if (!audio_) {
    // Opened for the first tone and closed when the tones have ended, so
    // that a silent program keeps no sound device busy.
    quietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!audio_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    audioRate_ = want.freq;  // SDL converts to the device's own
    SDL_PauseAudioDevice(audio_, 0);
  }
  for (const Tone& t : tones) {
    const std::vector<int16_t> samples = squareWave(t.freq, t.ticks, audioRate_);
    if (!samples.empty())
      SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * 2));
  }
  const int64_t queuedMs = int64_t{SDL_GetQueuedAudioSize(audio_)} / 2 * 1000 / audioRate_;
  audioIdleAt_ = m.clock.monoMs() + queuedMs + 2000;
}

bool WindowBackend::tonesPlaying() const {
  return audio_ && SDL_GetQueuedAudioSize(audio_) > 0;
}

void WindowBackend::closeIdleAudio(int64_t now) {
  if (!audio_ || audioIdleAt_ < 0 || now < audioIdleAt_) return;
  if (SDL_GetQueuedAudioSize(audio_) > 0) {
    audioIdleAt_ = now + 500;
    return;
  }
  closeAudio();
}

void WindowBackend::setClipboard(const std::string& utf8) {
  SDL_SetClipboardText(utf8.c_str());
}

std::optional<std::string> WindowBackend::clipboard() {
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (!text) return std::nullopt;
  std::string out = text;
  SDL_free(text);
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace crv
