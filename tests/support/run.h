// Running a program the way a host shell does, without a terminal: standard
// input from /dev/null, standard output and standard error caught apart,
// and the exit status. For tests of what programs print and return.
#pragma once

#include <string>
#include <vector>

namespace crv::test {

struct RunResult {
  int status = -1;  // the exit status; 128 + signal when a signal ended it; -1 on a time-out
  std::string out;  // standard output
  std::string err;  // standard error
};

struct RunOptions {
  std::vector<std::string> env;    // "NAME=value" added to (and overriding) the test's own
  std::vector<std::string> unset;  // names taken out of the environment
  std::string dir;                 // working directory; "" keeps the test's
  std::string outFile;             // standard output to this file instead of the pipe
  int timeoutMs = 60000;
};

// Runs argv[0] (a path, or a name looked up on PATH) with the arguments.
RunResult runCaptured(const std::vector<std::string>& argv, const RunOptions& options = {});

}  // namespace crv::test
