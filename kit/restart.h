// The restart: a command that gives up its dialogue returns to the menu by
// running MAINMENU again from its start-up steps. It unwinds to MAINMENU's
// outermost loop, so restarts never nest and nothing of the abandoned
// command runs afterwards.
#pragma once

namespace crv {

struct Restart {};

[[noreturn]] inline void RESTART() {
  throw Restart{};
}

}  // namespace crv
