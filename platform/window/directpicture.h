// The window's picture sent straight to the display system, without SDL's
// window surface.
//
// SDL's surface costs an idle window more than the whole program costs in a
// terminal. On X it ends every update with a round trip to the server (it
// shares its image with the server and must know the server has read it
// before drawing into it again), so the program sleeps a second time each
// clock tick for the reply. On Wayland SDL has no shared image of its own:
// the surface is a texture of a 3D renderer, uploaded and composed whole for
// every change, which without a graphics card is the CPU's work.
//
// So the changed rectangle goes to the display system as it does for any
// program that draws its own pixels: on X in the PutImage request itself
// (nothing shared, nothing waited for); on Wayland in shared-memory buffers
// the compositor gives back when it has read them. SDL keeps the window,
// its events, full screen and decorations.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;
struct SDL_SysWMinfo;

namespace crv {

class DirectPicture {
 public:
  // The sender for an SDL window on X or Wayland, or nullptr where neither
  // fits (another video driver, or a visual that does not take 0xAARRGGBB
  // pixels): the caller then keeps SDL's window surface.
  static std::unique_ptr<DirectPicture> attach(SDL_Window* window);
  virtual ~DirectPicture() = default;

  // Black the window outside the rectangle (x, y, w, h) of a window of
  // winW x winH: the margins around a picture that keeps its aspect. Called
  // whenever the whole window is drawn again, and so after every resize.
  virtual void blackOutside(int x, int y, int w, int h, int winW, int winH) = 0;
  // Send the part (sx, sy, w, h) of a picture of bufW x bufH pixels (rows of
  // bufW) to the window at (dx, dy).
  virtual void put(const uint32_t* pixels, int bufW, int bufH, int sx, int sy, int w, int h, int dx,
                   int dy) = 0;
  // Send what was drawn since the last flush; no reply is waited for.
  virtual void flush() = 0;
  // Events for SDL may have been taken in from the display connection while
  // the picture was sent, so that the connection would not show them as
  // readable: SDL must look.
  virtual bool eventsWaiting() = 0;

 protected:
  DirectPicture() = default;
};

// The two senders, for a window SDL has described (attach() asks it once
// and chooses by its display system).
std::unique_ptr<DirectPicture> attachX11Picture(const SDL_SysWMinfo& info);
std::unique_ptr<DirectPicture> attachWaylandPicture(const SDL_SysWMinfo& info);

}  // namespace crv
