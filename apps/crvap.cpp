// crvap, the scheduler: one day's appointments.
#include "scheduler/crvap.h"

#include "platform/frame/program.h"

int main(int argc, char** argv) {
  return crv::runProgram("crvap", argc, argv, [](const std::string& tail) { crv::CRVAP(tail); });
}
