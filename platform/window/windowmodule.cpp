// The entry point of corvelle-window.so (platform/host/windowmodule.h).
#include "platform/host/windowmodule.h"

#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>

#include "crv_version.h"
#include "platform/window/window.h"

extern "C" __attribute__((visibility("default"))) crv::Backend* corvelle_window_open(
    const char* buildVersion, const crv::Settings* settings, const char* title,
    std::string* error) {
  // The programs hand over their settings and take back a backend by this
  // build's layout of them; another build's may differ.
  if (std::strcmp(buildVersion, CRV_BUILD_VERSION) != 0) {
    if (error)
      *error = std::string("cannot open a window: the window module is of version ") +
               CRV_BUILD_VERSION + ", the program of version " + buildVersion;
    return nullptr;
  }
  try {
    crv::WindowOptions options = crv::WindowOptions::fromSettings(settings);
    options.title = title;
    auto window = std::make_unique<crv::WindowBackend>(options);
    if (!window->open(error)) return nullptr;
    return window.release();
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot open a window: ") + e.what();
    return nullptr;
  }
}

// The entry point's type is the one the programs call through.
static_assert(std::is_same_v<decltype(&corvelle_window_open), crv::WindowEntry>);
