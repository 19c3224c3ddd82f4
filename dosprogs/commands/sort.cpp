// SORT: the lines of its input (standard input or a file) in order, letters
// compared without case as DOS does; /R reverses, /+n compares from column n.
#include <algorithm>

#include "dosprogs/commands/commands.h"

namespace crv::doscmd {

int SORT(Env& env, const Args& args) {
  size_t column = 0;
  bool reverse = false;
  for (const std::string& s : args.switches) {
    if (s == "/R") {
      reverse = true;
    } else if (s.size() > 2 && s[1] == '+' &&
               s.find_first_not_of("0123456789", 2) == std::string::npos && s.size() < 8) {
      column = static_cast<size_t>(std::stoi(s.substr(2)));
      if (column > 0) --column;
    } else {
      env.out.line("Invalid switch - " + s);
      return 1;
    }
  }
  std::string data;
  if (!readInput(env, args, data)) return 1;
  std::vector<std::string> lines = textLines(data);
  auto key = [&](const std::string& l) {
    return dosUpper(l.size() > column ? l.substr(column) : "");
  };
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return reverse ? key(b) < key(a) : key(a) < key(b);
  });
  for (const std::string& l : lines) env.out.line(l);
  return 0;
}

}  // namespace crv::doscmd
