// crvai, the month calendar.
#include "calendar/crvai.h"

#include "platform/frame/program.h"

// Runs CRVAI on the command tail; runProgram's result becomes the exit status.
int main(int argc, char** argv) {
  return crv::runProgram("crvai", argc, argv, [](const std::string& tail) { crv::CRVAI(tail); });
}
