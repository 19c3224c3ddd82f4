// crvap, the scheduler: one day's appointments; "crvap --export FILE.ics
// [FROM [TO]]" and "crvap --import FILE.ics [--append]" take the diary out to
// and in from iCalendar without a screen.
#include "scheduler/crvap.h"

#include <string>
#include <vector>

#include "platform/frame/program.h"
#include "scheduler/icalendar.h"

namespace {

bool isOption(const char* arg, const char* name) {
  std::string a(arg);
  for (char& c : a)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return a == name;
}

}  // namespace

int main(int argc, char** argv) {
  // The scheduler's own options, in either world: the Office manager starts
  // them through the command interpreter, a user from a host shell.
  if (argc >= 2 && (isOption(argv[1], "--export") || isOption(argv[1], "--import"))) {
    const bool out = isOption(argv[1], "--export");
    std::vector<std::string> args(argv + 2, argv + argc);
    return crv::runWithoutScreen("crvap",
                                 [&] { out ? crv::EXPORTAPP(args) : crv::IMPORTAPP(args); });
  }
  return crv::runProgram("crvap", argc, argv, [](const std::string& tail) { crv::CRVAP(tail); });
}
