// The options every program takes from the host's command line (--help,
// --version, the end of options) and the texts they print, before anything
// else of the program runs; and the one form of text fit for an error report.
#pragma once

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

// The texts of --help and --version, each ending in a newline. The
// version's first line names the program, the product and the build; the
// lines after it are the copyright and the licence.
std::string usageText(const char* name);
std::string versionLine(const char* name);

}  // namespace crv
