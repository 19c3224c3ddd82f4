// The window's picture sent to an X display without waiting on it.
//
// SDL's own window surface ends every update with a round trip to the X
// server (it shares its image with the server and must know the server has
// read it before it may be drawn into again). For a clock that changes a
// few cells a second that round trip is most of what an idle window costs:
// the program sleeps a second time each tick for the server's reply. Here
// the changed rectangle's pixels travel in the request itself (PutImage),
// so nothing is shared, nothing is waited for and the picture buffer may be
// drawn into again at once; a flush sends the requests.
//
// Used only where the window's visual takes our pixels as they are (24-bit
// true or direct colour, 8 bits each of red, green and blue at 32 bits a pixel);
// anything else, and displays other than X, keep SDL's window surface.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace crv {

class X11Picture {
 public:
  // The picture sender for an SDL window on X, or nullptr where the window
  // is not on X or its visual does not take 0xAARRGGBB pixels.
  static std::unique_ptr<X11Picture> attach(SDL_Window* window);
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  // Send the part (sx, sy, w, h) of a picture of bufW x bufH pixels (rows of
  // bufW) to the window at (dx, dy).
  void put(const uint32_t* pixels, int bufW, int bufH, int sx, int sy, int w, int h, int dx,
           int dy);
  // Black the window outside the rectangle (x, y, w, h) of a window of
  // winW x winH: the margins around a picture that keeps its aspect.
  void blackOutside(int x, int y, int w, int h, int winW, int winH);
  // Send what was queued; no reply is waited for.
  void flush();
  // Events the display connection has ready, reading it once if none were
  // queued already: after a flush, events may have been taken in while the
  // requests were written, and the connection would not show them as
  // readable.
  bool eventsWaiting();

 private:
  X11Picture() = default;
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace crv
