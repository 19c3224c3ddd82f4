#include "platform/program.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "platform/terminal.h"

namespace crv {

std::string commandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  return tail;
}

int runProgram(const char* name, int argc, char** argv,
               const std::function<void(const std::string& tail)>& body) {
  const std::string tail = commandTail(argc, argv);
  int status = 0;
  try {
    Settings settings = loadSettings();
    std::unique_ptr<Dos> dos = makeDos(settings);
    SystemClock clock;
    if (!settings.stateDir.empty()) {
      mkdir(settings.stateDir.c_str(), 0700);
      clock.attachOffsetFile(settings.stateDir + "/dos-clock");
    }
    TerminalBackend terminal;
    std::string error;
    if (!terminal.open(&error)) throw FatalError(error);
    Machine machine(terminal, clock);
    machine.dos = dos.get();
    try {
      body(tail);
    } catch (const ProgramExit& e) {
      status = e.code;
    }
    machine.present();
    // The terminal is given back when `terminal` goes out of scope, before
    // an error report below is printed.
  } catch (const FatalError& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    status = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", name, e.what());
    status = 1;
  }
  return status;
}

}  // namespace crv
