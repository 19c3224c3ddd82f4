// The command dispatcher: turns the menu engine's choice into a command.
#pragma once

namespace crv {

// Run the command of (menu, item) and return when it has finished. A pair
// without a command does nothing. A command may instead restart the shell or
// end the program (Exit), and then this does not return.
void MENUSLCT(int menu, int item);

}  // namespace crv
