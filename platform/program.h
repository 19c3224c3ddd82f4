// What every program's main() does around its body: the settings and the
// drives, the shared DOS clock, the terminal, one Machine; then the body with
// the command tail; at the end the terminal given back before any message.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace crv {

// The command tail as DOS hands it to a program: the arguments after the
// program name, each after one blank (" 12-25-92"; "" without arguments).
std::string commandTail(int argc, char** argv);

// An error report as it may go to the terminal: control characters and
// bytes that are no UTF-8 (a damaged c:\crv.cfg, say) shown as \xNN, so
// that nothing in it can steer the terminal.
std::string reportText(std::string_view text);

// The options every program takes from a host shell, looked for in every
// argument before a lone "--" and before anything else happens, so that they
// need no terminal and touch no settings (not at all in a program that our
// command interpreter started, whose arguments are all DOS ones): --help
// prints the usage (from the program's line in the table of products.cpp)
// and --version the version line, both to standard output with exit status
// 0; any other argument that starts with "--" is refused with one line on
// standard error (the argument shown as reportText shows it) and status 2.
// The programs' own arguments are DOS words ("50", "12-25-92", "HELP") and
// pass untouched. The lone "--" is dropped, so "-- --X.TXT" hands "--X.TXT"
// to the program. Returns the exit status when the program is to end here;
// otherwise nothing, with the command tail of the other arguments in *tail.
std::optional<int> standardOptions(const char* name, int argc, char** argv, std::string* tail);

// The texts of --help and --version, each ending in a newline.
std::string usageText(const char* name);
std::string versionLine(const char* name);

// Run body(tail) on the user's terminal, after standardOptions. Returns the
// exit status: the code of a ProgramExit, 0 when the body returns, 1 after an
// error report (printed to standard error once the terminal is restored,
// prefixed by the name).
int runProgram(const char* name, int argc, char** argv,
               const std::function<void(const std::string& tail)>& body);

// Run body with the settings, the drives and the DOS clock but no screen, for
// work done from the host's command line (crv10 --install). What body
// prints goes to standard output as it is; a wait for input is an error.
// Returns as runProgram does.
int runWithoutScreen(const char* name, const std::function<void()>& body);

}  // namespace crv
