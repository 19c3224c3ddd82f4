#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

#include "platform/window/directpicture.h"

namespace crv {

namespace {

// The server keeps this depth at 32 bits a pixel in its images.
bool thirtyTwoBitsAPixel(Display* d, int depth) {
  int n = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(d, &n);
  bool found = false;
  for (int i = 0; i < n; ++i) {
    if (formats[i].depth == depth && formats[i].bits_per_pixel == 32) found = true;
  }
  if (formats) XFree(formats);
  return found;
}

// The changed rectangle's pixels travel in the PutImage request, so the
// picture buffer is the caller's again at once and nothing is waited for.
class X11Picture final : public DirectPicture {
 public:
  X11Picture(Display* d, ::Window w, int depth, GC gc)
      : display_(d), window_(w), depth_(depth), gc_(gc) {}
  ~X11Picture() override { XFreeGC(display_, gc_); }
  void blackOutside(int x, int y, int w, int h, int winW, int winH) override;
  void put(const uint32_t* pixels, int bufW, int bufH, int sx, int sy, int w, int h, int dx,
           int dy) override;
  void flush() override { XFlush(display_); }
  // Writing the requests may have read events into the connection's queue.
  bool eventsWaiting() override { return XEventsQueued(display_, QueuedAfterReading) > 0; }

 private:
  Display* display_;
  ::Window window_;
  int depth_;
  GC gc_;
};

}  // namespace

std::unique_ptr<DirectPicture> attachX11Picture(const SDL_SysWMinfo& info) {
  Display* d = info.info.x11.display;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, info.info.x11.window, &a) || !a.visual) return nullptr;
  const Visual* v = a.visual;
  // SDL may choose a direct-colour visual, whose colour map it fills with
  // straight ramps; its own surface writes the same pixels then.
  if ((v->c_class != TrueColor && v->c_class != DirectColor) || v->red_mask != 0xFF0000 ||
      v->green_mask != 0x00FF00 || v->blue_mask != 0x0000FF || (a.depth != 24 && a.depth != 32) ||
      !thirtyTwoBitsAPixel(d, a.depth)) {
    return nullptr;
  }
  XGCValues values{};
  values.graphics_exposures = False;  // no NoExpose event after every put
  values.foreground = 0;              // black, with the colour ramps straight
  GC gc = XCreateGC(d, info.info.x11.window, GCGraphicsExposures | GCForeground, &values);
  if (!gc) return nullptr;
  return std::make_unique<X11Picture>(d, info.info.x11.window, a.depth, gc);
}

void X11Picture::put(const uint32_t* pixels, int bufW, int bufH, int sx, int sy, int w, int h,
                     int dx, int dy) {
  if (w <= 0 || h <= 0) return;
  // An image header over the caller's pixels; the pixels are copied into
  // the request, so the buffer is the caller's again when this returns.
  XImage image{};
  image.width = bufW;
  image.height = bufH;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels));
  // In the host's byte order; Xlib swaps for a server of the other order.
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = depth_;
  image.bytes_per_line = bufW * 4;
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0x00FF00;
  image.blue_mask = 0x0000FF;
  if (!XInitImage(&image)) return;
  XPutImage(display_, window_, gc_, &image, sx, sy, dx, dy, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
}

void X11Picture::blackOutside(int x, int y, int w, int h, int winW, int winH) {
  Display* d = display_;
  const ::Window win = window_;
  auto fill = [&](int fx, int fy, int fw, int fh) {
    if (fw > 0 && fh > 0) {
      XFillRectangle(d, win, gc_, fx, fy, static_cast<unsigned>(fw), static_cast<unsigned>(fh));
    }
  };
  fill(0, 0, winW, y);                   // above
  fill(0, y + h, winW, winH - (y + h));  // below
  fill(0, y, x, h);                      // left
  fill(x + w, y, winW - (x + w), h);     // right
}

}  // namespace crv
