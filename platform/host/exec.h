// Replacing the running program by another image, the way DOS's EXEC hands
// the machine over: the new program starts from a clean process state.
#pragma once

#include <string>
#include <vector>

namespace crv {

// Gives the terminal back, unblocks every signal, marks every descriptor
// above 2 close-on-exec, changes to hostDir when one is given (a directory
// that has gone is left alone) and loads hostFile with args (args[0] being
// the program's name) and this process's environment. Returns only when the
// image cannot be loaded: then the terminal is taken back and the result is
// the errno of the load.
int replaceImage(const std::string& hostFile, const std::vector<std::string>& args,
                 const std::string& hostDir = {});

// The command line this process was started with, and the working directory
// it was started in (noted before main: commands may change it later).
std::vector<std::string> startCommandLine();
const std::string& startDirectory();
// This process's number (the host's process id), different from that of any
// other program running now.
int processId();

// This program loaded afresh with its first command line, in its first
// directory, by replaceImage. Returns only when that fails: the errno, or 0
// when the command line cannot be read.
int restartProgram();

}  // namespace crv
