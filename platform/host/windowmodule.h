// The window as a module loaded at run time. The window backend and the
// libraries it draws with (SDL2, the X11 and Wayland clients, the sound
// servers' clients) are built into corvelle-window.so, which lies beside the
// internal libraries and ships in a package of its own (corvelle-window).
// A program loads it only when it opens a window, so that no program links
// those libraries and the terminal desktop installs and runs without them.
//
// The module exports one function of C linkage, kWindowEntry, of the type
// WindowEntry: given this build's version, the settings and the window's
// title, it opens the window and hands over its backend, or gives nullptr
// and the reason. The module and the programs come from one build; a module
// of another build says so rather than being called.
#pragma once

#include <memory>
#include <string>

#include "platform/pc/backend.h"

namespace crv {

struct Settings;

constexpr const char* kWindowModuleFile = "corvelle-window.so";
constexpr const char* kWindowPackage = "corvelle-window";
constexpr const char* kWindowEntry = "corvelle_window_open";

extern "C" {
using WindowEntry = Backend* (*)(const char* buildVersion, const Settings* settings,
                                 const char* title, std::string* error);
}

// Opens a window through the module: its backend, or nullptr with the
// reason in *error ("cannot open a window: ..."), which names the package to
// install when the module is not there.
std::unique_ptr<Backend> openWindowModule(const Settings& settings, const std::string& title,
                                          std::string* error);

}  // namespace crv
