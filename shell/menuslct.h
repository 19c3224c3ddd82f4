// The command dispatcher: turns the menu engine's choice into a command.
#pragma once

#include <vector>

namespace crv {

// Run the command of (menu, item) and return when it has finished. A pair
// without a command does nothing. A command may instead restart the shell or
// end the program (Exit), and then this does not return.
void MENUSLCT(int menu, int item);

// The places that have a command, in the dispatcher's order: the menu and
// the entry's position in it, counting separators, as the menu table lists
// them; item kAnyItem for a menu whose title is the command itself.
constexpr int kAnyItem = -1;
struct CommandPlace {
  int menu;
  int item;
};
std::vector<CommandPlace> commandPlaces();

}  // namespace crv
