// Included by the headers of the shell itself (the main module, the menu
// engine, the dispatcher, the help viewer). Everything below the shell, the
// dialogue kit and the commands included, is compiled with CRV_BELOW_SHELL,
// so that a command reaching back up to the shell fails to build here rather
// than linking only because the programs bundle every layer.
#pragma once

#ifdef CRV_BELOW_SHELL
#error "a layer below the shell includes one of the shell's own headers"
#endif
