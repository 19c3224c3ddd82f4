// A virtual X display for end-to-end tests of the window: Xvfb started on a
// display number of its own choosing, programs started on it, xdotool for
// real key and mouse events and ImageMagick's import for screenshots.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace crv::test {

class XSession {
 public:
  // True when Xvfb, xdotool and import are installed.
  static bool available();

  XSession();   // throws when the display cannot be started
  ~XSession();  // ends it and every program started on it
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }

  // Run a tool on the display to its end: its standard output.
  std::string run(const std::vector<std::string>& argv) const;
  // Start a program on the display; its output (both streams) goes to outFile.
  pid_t start(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env, const std::string& outFile);
  // The first window with this exact name, once it is mapped; "" on time-out.
  std::string waitWindow(const std::string& name, int timeoutMs = 10000) const;
  // The window's pixels as 0xRRGGBB, row by row.
  bool capture(const std::string& window, int& w, int& h, std::vector<uint32_t>& pixels) const;
  // Wait for a started program to end: its wait status, -1 on time-out.
  int waitExit(pid_t pid, int timeoutMs = 10000);

  // A Wayland compositor (weston with its kiosk shell, which gives the one
  // program all of its 800 x 600 output) in a window of this display, so
  // that a program can be run on Wayland and seen and driven through X.
  static bool waylandAvailable();
  // The compositor's window, once it is up; "" when it cannot start.
  std::string startCompositor();
  // Start a program on the compositor only (no X display in its
  // environment), as start() does otherwise.
  pid_t startOnWayland(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& outFile);

 private:
  // The first visible window xdotool's search finds by these terms.
  std::string searchUntil(const std::vector<std::string>& what, int timeoutMs) const;
  // Where a started program's display is: this X display, the compositor
  // alone, or (for the compositor itself) this display with its runtime folder.
  enum class On { kX, kWayland, kCompositor };
  pid_t launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& outFile, On on);
  pid_t compositor_ = -1;
  std::string runtimeDir_;  // the compositor's XDG_RUNTIME_DIR, removed at the end
  pid_t server_ = -1;
  std::string display_;
  std::vector<pid_t> started_;
};

}  // namespace crv::test
