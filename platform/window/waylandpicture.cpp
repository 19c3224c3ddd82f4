#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dos/unique_fd.h"
#include "platform/window/directpicture.h"

namespace crv {

namespace {

struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the last pixel
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void add(const Rect& r) {
    if (r.empty()) return;
    if (empty()) {
      *this = r;
      return;
    }
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
  }
};

// A window-sized image in memory shared with the compositor. While the
// compositor holds it (from a commit until its release event) it is only
// read from; what changed meanwhile is remembered as `stale` and brought up
// to date from the newest image when it is drawn into again.
struct Buffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  size_t bytes = 0;
  bool busy = false;
  Rect stale;
};

// The changed rectangle goes into a shared-memory buffer that is attached to
// SDL's surface with only that rectangle damaged; the compositor copies what
// it needs and gives the buffer back. Two buffers are enough while the
// compositor keeps up; a third is made only if both are still held, and
// with all three held the next frame waits for one to come back.
class WaylandPicture final : public DirectPicture {
 public:
  WaylandPicture(wl_display* d, wl_surface* s) : display_(d), surface_(s) {}
  ~WaylandPicture() override;
  bool bind();

  void blackOutside(int x, int y, int w, int h, int winW, int winH) override;
  void put(const uint32_t* pixels, int bufW, int bufH, int sx, int sy, int w, int h, int dx,
           int dy) override;
  void flush() override;
  static void onGlobal(void* data, wl_registry* r, uint32_t name, const char* iface,
                       uint32_t version);
  static void onGlobalRemove(void*, wl_registry*, uint32_t) {}
  static void onRelease(void* data, wl_buffer* b);

  bool eventsWaiting() override {
    const bool was = readEvents_;
    readEvents_ = false;
    return was;
  }

 private:
  static constexpr size_t kMostBuffers = 3;

  void resize(int w, int h);
  void freeBuffers();
  Buffer* drawTarget();  // the buffer this frame is drawn into, brought up to date
  Buffer* pickFree();    // one the compositor does not hold, the newest if it can
  bool makeBuffer(Buffer& b);

  wl_display* display_;
  wl_surface* surface_;
  wl_event_queue* queue_ = nullptr;  // ours, so that SDL's dispatching never runs our handlers
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<Buffer> buffers_;
  Buffer* target_ = nullptr;  // being drawn into since the last flush
  Buffer* newest_ = nullptr;  // the last one committed
  Rect damage_;
  bool readEvents_ = false;  // we read the connection (a round trip): SDL's events may wait
};

const wl_registry_listener kRegistry = {&WaylandPicture::onGlobal, &WaylandPicture::onGlobalRemove};
const wl_buffer_listener kBufferListener = {&WaylandPicture::onRelease};

void WaylandPicture::onGlobal(void* data, wl_registry* r, uint32_t name, const char* iface,
                              uint32_t) {
  auto* self = static_cast<WaylandPicture*>(data);
  if (std::strcmp(iface, wl_shm_interface.name) == 0 && !self->shm_) {
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
  }
}

void WaylandPicture::onRelease(void* data, wl_buffer* b) {
  auto* self = static_cast<WaylandPicture*>(data);
  for (Buffer& buf : self->buffers_) {
    if (buf.buffer == b) buf.busy = false;
  }
}

bool WaylandPicture::bind() {
  queue_ = wl_display_create_queue(display_);
  if (!queue_) return false;
  wl_display* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (!wrapped) return false;
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
  registry_ = wl_display_get_registry(wrapped);
  wl_proxy_wrapper_destroy(wrapped);
  if (!registry_) return false;
  wl_registry_add_listener(registry_, &kRegistry, this);
  buffers_.reserve(kMostBuffers);
  readEvents_ = true;
  if (wl_display_roundtrip_queue(display_, queue_) < 0) return false;
  return shm_ != nullptr;
}

WaylandPicture::~WaylandPicture() {
  freeBuffers();
  if (shm_) wl_shm_destroy(shm_);
  if (registry_) wl_registry_destroy(registry_);
  if (queue_) wl_event_queue_destroy(queue_);
}

void WaylandPicture::freeBuffers() {
  for (Buffer& b : buffers_) {
    if (b.buffer) wl_buffer_destroy(b.buffer);
    if (b.pixels) ::munmap(b.pixels, b.bytes);
  }
  buffers_.clear();
  target_ = newest_ = nullptr;
}

bool WaylandPicture::makeBuffer(Buffer& b) {
  const size_t stride = static_cast<size_t>(width_) * 4;
  b.bytes = stride * static_cast<size_t>(height_);
  UniqueFd fd(::memfd_create("corvelle-window", MFD_CLOEXEC));
  if (fd.get() < 0 || ::ftruncate(fd.get(), static_cast<off_t>(b.bytes)) != 0) return false;
  void* p = ::mmap(nullptr, b.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) return false;
  b.pixels = static_cast<uint32_t*>(p);
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd.get(), static_cast<int32_t>(b.bytes));
  b.buffer = wl_shm_pool_create_buffer(pool, 0, width_, height_, static_cast<int32_t>(stride),
                                       WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  if (!b.buffer) return false;
  wl_buffer_add_listener(b.buffer, &kBufferListener, this);
  // A new buffer knows nothing yet: all of it is brought from the newest.
  b.stale = {0, 0, width_, height_};
  return true;
}

Buffer* WaylandPicture::pickFree() {
  if (newest_ && !newest_->busy) return newest_;  // up to date already
  for (Buffer& b : buffers_) {
    if (!b.busy) return &b;
  }
  return nullptr;
}

void WaylandPicture::resize(int w, int h) {
  if (w == width_ && h == height_) return;
  freeBuffers();
  width_ = w;
  height_ = h;
  damage_ = {};
}

Buffer* WaylandPicture::drawTarget() {
  if (target_) return target_;
  if (width_ <= 0 || height_ <= 0) return nullptr;
  // Take in the releases that have arrived (SDL reads the connection; the
  // events wait in our queue until we run them).
  wl_display_dispatch_queue_pending(display_, queue_);
  Buffer* free = pickFree();
  if (!free && buffers_.size() < kMostBuffers) {
    buffers_.emplace_back();  // room was reserved: pointers into the vector stay valid
    if (!makeBuffer(buffers_.back())) {
      buffers_.pop_back();
      return nullptr;
    }
    free = &buffers_.back();
  }
  while (!free) {
    // All held: wait for the compositor to give one back. It does so
    // once it has taken the picture in, at its next repaint.
    readEvents_ = true;
    if (wl_display_roundtrip_queue(display_, queue_) < 0) return nullptr;
    free = pickFree();
  }
  // Bring it up to date where others have changed since it was last drawn.
  if (newest_ && !free->stale.empty()) {
    const Rect& r = free->stale;
    for (int y = r.y0; y < r.y1; ++y) {
      const size_t at = static_cast<size_t>(y) * width_ + r.x0;
      std::memcpy(free->pixels + at, newest_->pixels + at, static_cast<size_t>(r.x1 - r.x0) * 4);
    }
  }
  free->stale = {};
  target_ = free;
  return target_;
}

void WaylandPicture::blackOutside(int x, int y, int w, int h, int winW, int winH) {
  resize(winW, winH);
  Buffer* b = drawTarget();
  if (!b) return;
  auto fill = [&](int fx, int fy, int fw, int fh) {
    const int x0 = std::max(fx, 0), y0 = std::max(fy, 0);
    const int x1 = std::min(fx + fw, width_), y1 = std::min(fy + fh, height_);
    if (x1 <= x0 || y1 <= y0) return;
    for (int row = y0; row < y1; ++row) {
      std::fill_n(b->pixels + static_cast<size_t>(row) * width_ + x0, x1 - x0, 0xFF000000u);
    }
    damage_.add({x0, y0, x1, y1});
  };
  fill(0, 0, winW, y);
  fill(0, y + h, winW, winH - (y + h));
  fill(0, y, x, h);
  fill(x + w, y, winW - (x + w), h);
}

void WaylandPicture::put(const uint32_t* pixels, int bufW, int bufH, int sx, int sy, int w, int h,
                         int dx, int dy) {
  Buffer* b = drawTarget();
  if (!b) return;
  // Clipped to both the picture and the window.
  const int x0 = std::max({0, sx, sx - dx}), y0 = std::max({0, sy, sy - dy});
  const int x1 = std::min({sx + w, bufW, width_ - dx + sx}),
            y1 = std::min({sy + h, bufH, height_ - dy + sy});
  if (x1 <= x0 || y1 <= y0) return;
  for (int y = y0; y < y1; ++y) {
    std::memcpy(b->pixels + static_cast<size_t>(y - sy + dy) * width_ + (x0 - sx + dx),
                pixels + static_cast<size_t>(y) * bufW + x0, static_cast<size_t>(x1 - x0) * 4);
  }
  damage_.add({x0 - sx + dx, y0 - sy + dy, x1 - sx + dx, y1 - sy + dy});
}

void WaylandPicture::flush() {
  if (!target_) return;
  if (!damage_.empty()) {
    wl_surface_attach(surface_, target_->buffer, 0, 0);
    wl_surface_damage(surface_, damage_.x0, damage_.y0, damage_.x1 - damage_.x0,
                      damage_.y1 - damage_.y0);
    wl_surface_commit(surface_);
    target_->busy = true;
    for (Buffer& b : buffers_) {
      if (&b != target_) b.stale.add(damage_);
    }
    newest_ = target_;
  }
  target_ = nullptr;
  damage_ = {};
  wl_display_flush(display_);
}

}  // namespace

std::unique_ptr<DirectPicture> attachWaylandPicture(const SDL_SysWMinfo& info) {
  auto p = std::make_unique<WaylandPicture>(info.info.wl.display, info.info.wl.surface);
  if (!p->bind()) return nullptr;
  return p;
}

}  // namespace crv
