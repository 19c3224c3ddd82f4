/*
 * Picks the picture sender by the display system SDL reports for the window.
 */
#include "platform/window/directpicture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace crv {

std::unique_ptr<DirectPicture> DirectPicture::attach(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version before it fills info, so it must be set first.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) return nullptr;
  switch (info.subsystem) {
    case SDL_SYSWM_X11:
      return attachX11Picture(info);
    case SDL_SYSWM_WAYLAND:
      return attachWaylandPicture(info);
    default:
      return nullptr;
  }
}

}  // namespace crv
