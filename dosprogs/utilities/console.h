// What DOS's disk utilities share on top of the line programs' frame
// (platform/prompt/linecon.h, in its Utility style): their command tail split into
// words and switches, DOS dates and numbers, and the one way a utility
// starts and ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/pc/clock.h"
#include "platform/prompt/linecon.h"

namespace crv {

struct Settings;

using UtilAbort = LineAbort;

// The console as the utilities have it: keys from `in` (standard input).
class UtilConsole : public LineConsole {
 public:
  UtilConsole(int in, int out) : LineConsole(in, out, LineStyle::Utility) {}
};

// A command tail as DOS utilities read it: words split at blanks, switches
// split off at every "/" ("a:/s/f" is "a:", "/S", "/F").
struct UtilArgs {
  struct Switch {
    std::string name;                  // upper case, without the "/": "S", "L", "D"
    std::optional<std::string> value;  // after a colon: "/L:LOG.TXT" gives "LOG.TXT"
  };
  std::vector<std::string> words;
  std::vector<Switch> switches;

  // Whether every switch is one of the names given (a space-separated list).
  bool onlySwitches(std::string_view names) const;
  const Switch* find(std::string_view name) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }
};
UtilArgs parseUtilArgs(std::string_view tail);

// A date typed the DOS way (MM-DD-YY, MM-DD-YYYY, "/" or "." between the
// parts); false when it is no date DOS holds.
bool parseDosDate(std::string_view text, DosStamp& date);

// A drive given as "A:" (or "a:"); -1 when the word is no drive letter.
int driveOfWord(std::string_view word);

// What a utility works with.
struct UtilContext {
  Dos& dos;
  LineConsole& con;
  Clock& clock;
  const Settings* settings = nullptr;  // null in tests that need none
};

// One utility's main(): settings and drives, the DOS clock, the console on
// standard input and output; then body(context, tail-as-args). Returns the
// errorlevel the body returned, `abortLevel` when the user ended it, and
// 1 after an error report on standard error.
int runUtility(const char* name, int argc, char** argv, int abortLevel,
               const std::function<int(UtilContext&, const UtilArgs&)>& body);

}  // namespace crv
