// The window's input: SDL's key, mouse and window events made the PC's
// keystrokes, shift states and mouse reports, and the wait for the next
// event or deadline.
#include <SDL2/SDL.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/pc/cp437.h"
#include "platform/pc/machine.h"
#include "platform/window/window.h"
#include "platform/window/winkeys.h"

namespace crv {

// ---------------------------------------------------------------------------
// Input

void WindowBackend::updateShift(Machine& m) {
  const SDL_Keymod locks = SDL_GetModState();
  uint8_t& s17 = m.keyboard.shift17();
  // Bit 3 (Alt) is set by the Alt press and cleared by its release or by
  // the program; the others follow the keys.
  s17 = static_cast<uint8_t>((s17 & Keyboard::kAltBit) | (rshift_ ? 0x01 : 0) |
                             (lshift_ ? 0x02 : 0) | (lctrl_ || rctrl_ ? 0x04 : 0) |
                             (locks & KMOD_SCROLL ? 0x10 : 0) | (locks & KMOD_NUM ? 0x20 : 0) |
                             (locks & KMOD_CAPS ? 0x40 : 0) | (insert_ ? 0x80 : 0));
  m.keyboard.shift18() = static_cast<uint8_t>((lctrl_ ? 0x01 : 0) | (lalt_ ? 0x02 : 0));
}

namespace {

// How long a lone Alt press waits for the key that may follow it. Long
// enough for the Enter of Alt+Enter pressed as one chord; short enough that
// the menu bar opened by Alt alone does not seem late.
constexpr int64_t kAltEnterWaitMs = 250;

bool isFullScreenKey(const SDL_Event& e) {
  const SDL_Keycode sym = e.key.keysym.sym;
  const uint16_t mod = e.key.keysym.mod;
  return e.type == SDL_KEYDOWN && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) &&
         (mod & KMOD_ALT) && !(mod & KMOD_CTRL);
}

// The events that end the wait of a held-back Alt press: any key or button
// but the Alt keys' own repeats. Pointer movement and the window's events
// are handled meanwhile.
bool endsAltWait(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      return !(e.key.repeat && (e.key.keysym.sym == SDLK_LALT || e.key.keysym.sym == SDLK_RALT));
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The Alt press handed over as it came: the shift-state bit set, and the
// events after it held until the program has seen it.
void WindowBackend::deliverAlt(Machine& m) {
  altPending_ = false;
  m.keyboard.shift17() |= Keyboard::kAltBit;
  heldForAlt_ = true;
}

void WindowBackend::keyDown(Machine& m, const SDL_Event& e) {
  const SDL_Keycode sym = e.key.keysym.sym;
  const uint16_t mod = e.key.keysym.mod;
  switch (sym) {
    case SDLK_LSHIFT:
      lshift_ = true;
      break;
    case SDLK_RSHIFT:
      rshift_ = true;
      break;
    case SDLK_LCTRL:
      lctrl_ = true;
      break;
    case SDLK_RCTRL:
      rctrl_ = true;
      break;
    case SDLK_LALT:
    case SDLK_RALT:
      (sym == SDLK_LALT ? lalt_ : ralt_) = true;
      if (!e.key.repeat && !altPending_) {
        altPending_ = true;
        altDueMs_ = m.clock.monoMs() + kAltEnterWaitMs;
      }
      break;
    case SDLK_INSERT:
      if (!(mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT)) && !e.key.repeat) insert_ = !insert_;
      break;
    default:
      break;
  }
  updateShift(m);
  if (isFullScreenKey(e)) {
    if (!e.key.repeat) {
      fullscreen_ = !fullscreen_;
      if (fullscreen_) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      // Without a window manager SDL keeps the full screen's size as the
      // window's after leaving it, while the window itself never changed:
      // the picture would be centred in a window that is not there. The size
      // given again makes the two agree (with a manager it is the size the
      // manager restores anyway).
      if (!fullscreen_ && windowedW_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
      displayTraffic_ = true;
      needShow_ = true;
    }
    dropText_ = true;
    return;
  }
  if ((mod & KMOD_ALT) && !(mod & KMOD_CTRL) && sym >= SDLK_KP_1 && sym <= SDLK_KP_0) {
    altCode_ = (altCode_ * 10 + (sym == SDLK_KP_0 ? 0 : sym - SDLK_KP_1 + 1)) % 1000;
    altDigits_ = true;
    dropText_ = true;
    return;
  }
  Key k;
  switch (biosKey(sym, mod, m.keyboard.shift17() & Keyboard::kAltBit, k)) {
    case KeyAction::kKey:
      m.keyboard.push(k);
      dropText_ = true;
      break;
    case KeyAction::kNothing:
      dropText_ = true;
      break;
    case KeyAction::kText:
      dropText_ = false;
      break;
  }
}

void WindowBackend::keyUp(Machine& m, const SDL_Event& e) {
  switch (e.key.keysym.sym) {
    case SDLK_LSHIFT:
      lshift_ = false;
      break;
    case SDLK_RSHIFT:
      rshift_ = false;
      break;
    case SDLK_LCTRL:
      lctrl_ = false;
      break;
    case SDLK_RCTRL:
      rctrl_ = false;
      break;
    case SDLK_LALT:
    case SDLK_RALT:
      (e.key.keysym.sym == SDLK_LALT ? lalt_ : ralt_) = false;
      if (!lalt_ && !ralt_) {
        m.keyboard.shift17() &= static_cast<uint8_t>(~Keyboard::kAltBit);
        // Digits typed on the keypad while Alt was held make that character.
        if (altDigits_ && altCode_ % 256) m.keyboard.push(keys::ch(altCode_ % 256));
        altDigits_ = false;
        altCode_ = 0;
      }
      break;
    default:
      return;
  }
  updateShift(m);
}

void WindowBackend::mouseAt(Machine& m, int x, int y, int buttons) {
  mouseX_ = x;
  mouseY_ = y;
  int px, py, pw, ph;
  pictureRect(px, py, pw, ph);
  const int64_t dx = x, dy = y;
  const int rows = m.screen.rows();
  const int cellH = VgaText::cellHeight(rows);
  const int lines = VgaText::scanLines(rows);
  int col = 1, row = 1;
  if (pw > 0 && ph > 0) {
    col = static_cast<int>((dx - px) * VgaText::kWidth / pw / VgaText::kCellWidth) + 1;
    row = static_cast<int>((dy - py) * lines / ph / cellH) + 1;
  }
  col = std::clamp(col, 1, Screen::kCols);
  row = std::clamp(row, 1, rows);
  const bool changed = buttons != buttons_;
  buttons_ = buttons;
  m.mouse.report(row, col, buttons);
  if (changed) {
    // A press and its release may come in one batch; the program looks at
    // the mouse once per pass and must see each.
    heldForMouse_ = true;
    mouseCallsAtHold_ = m.mouse.calls();
  }
}

void WindowBackend::handle(Machine& m, const SDL_Event& e) {
  auto driverButtons = [](Uint32 state) {
    return ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
           ((state & SDL_BUTTON_MMASK) ? 4 : 0);
  };
  switch (e.type) {
    case SDL_QUIT:
      hangUp();
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          hangUp();
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys and buttons let go elsewhere never report here.
          lshift_ = rshift_ = lctrl_ = rctrl_ = lalt_ = ralt_ = false;
          altPending_ = false;
          m.keyboard.shift17() &= static_cast<uint8_t>(~Keyboard::kAltBit);
          updateShift(m);
          if (buttons_) mouseAt(m, mouseX_, mouseY_, 0);
          break;
        default:
          needShow_ = true;  // shown, exposed, resized, moved
          break;
      }
      break;
    case SDL_KEYDOWN:
      keyDown(m, e);
      break;
    case SDL_KEYUP:
      keyUp(m, e);
      break;
    case SDL_TEXTINPUT: {
      if (dropText_) {
        dropText_ = false;
        break;
      }
      const std::string_view text(e.text.text);
      for (size_t pos = 0; pos < text.size();) {
        char32_t u = 0;
        if (!decodeUtf8(text, pos, u)) continue;
        const int b = unicodeToCp437(u);
        if (b > 0) m.keyboard.push(keys::ch(b));
      }
      break;
    }
    case SDL_MOUSEMOTION:
      mouseAt(m, e.motion.x, e.motion.y, driverButtons(e.motion.state));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                : e.button.button == SDL_BUTTON_RIGHT  ? 2
                : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                       : 0;
      int buttons = e.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
      mouseAt(m, e.button.x, e.button.y, buttons);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // SDL counts away from the user as positive; the driver's wheel
      // counter, as terminals report it, the other way round.
      int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
      m.mouse.wheel(notches);
      break;
    }
    default:
      break;
  }
}

// An event is taken only while the keyboard has room for all it can type:
// a text event holds up to 31 bytes.
static bool roomForEvent(const Machine& m) {
  return m.keyboard.room() >= SDL_TEXTINPUTEVENT_TEXT_SIZE;
}

// Events wait in SDL's queue while delivery is held: after an Alt press
// until the program has finished a pass (it waits again), after a button
// change until it has asked the mouse driver again or waits, and while the
// keyboard is full (text typed or committed by an input method faster than
// the program reads it) until the program has read keys.
void WindowBackend::handleEvents(Machine& m, bool waited) {
  if (heldForAlt_ && !waited) return;
  if (heldForMouse_ && !waited && m.mouse.calls() == mouseCallsAtHold_) return;
  heldForAlt_ = heldForMouse_ = false;
  if (!roomForEvent(m)) return;
  pumpIfNeeded();
  SDL_Event e;
  while (!heldForAlt_ && !heldForMouse_ && roomForEvent(m) &&
         SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (altPending_ && endsAltWait(e)) {
      // Alt+Enter takes the Alt press with it; anything else gets it first
      // and waits in the queue until the program has seen it.
      if (!isFullScreenKey(e)) {
        deliverAlt(m);
        break;
      }
      altPending_ = false;
    }
    SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    handle(m, e);
  }
  if (altPending_ && m.clock.monoMs() >= altDueMs_) deliverAlt(m);
}

// Reading the display connection costs more than the rest of an idle pass,
// so it is read only when it may hold something: its descriptor is readable,
// or this program's own requests (a frame shown, full screen) may have made
// the display library take events in while it waited for their replies.
void WindowBackend::pumpIfNeeded() {
  // A picture sent straight to the display may have taken events in too,
  // which the sender can tell without asking SDL.
  const bool taken = pictureSent_ && direct_ && direct_->eventsWaiting();
  pictureSent_ = false;
  if (displayFd_ >= 0 && !displayTraffic_ && !taken) {
    pollfd p{displayFd_, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return;
  }
  SDL_PumpEvents();
  displayTraffic_ = false;
}

void WindowBackend::pump(Machine& m) {
  if (!open_ || !window_) return;
  handleEvents(m, /*waited=*/false);
}

bool WindowBackend::wait(Machine& m, int64_t deadlineMono, int extraFd) {
  const int64_t now = m.clock.monoMs();
  int64_t until = deadlineMono;
  auto sooner = [&](int64_t t) { until = until < 0 ? t : std::min(until, t); };
  // While the keyboard is full the events stay queued, and the wait is for
  // the program to read keys or for what else it waits on, not for the
  // display: its events would only queue up behind.
  const bool taking = open_ && window_ && roomForEvent(m);
  if (taking) {
    pumpIfNeeded();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      // Something is there already: no waiting.
      handleEvents(m, /*waited=*/true);
      pollfd pfd{extraFd, POLLIN, 0};
      return extraFd >= 0 && ::poll(&pfd, 1, 0) > 0;
    }
  }
  if (open_ && window_ && text_->animated()) sooner(BlinkPhase::nextChange(now));
  if (altPending_) sooner(altDueMs_);
  if (audioIdleAt_ >= 0) sooner(audioIdleAt_);
  const int64_t timeout = until < 0 ? -1 : std::max<int64_t>(0, until - now);
  pollfd fds[2] = {{taking ? displayFd_ : -1, POLLIN, 0}, {extraFd, POLLIN, 0}};
  if (fds[0].fd < 0 && extraFd < 0 && timeout < 0) return false;  // nothing could ever wake it
  const int n = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(timeout, INT32_MAX)));
  if (open_ && window_) handleEvents(m, /*waited=*/true);
  closeIdleAudio(m.clock.monoMs());
  return n > 0 && extraFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
}

}  // namespace crv
