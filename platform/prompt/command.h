// The command interpreter: runs DOS command lines for the three programs, in
// the same process, against the drives of *pc().dos and the PC screen.
//
// Internal commands (COPY, DEL/ERASE, DIR, CD/CHDIR, MD/MKDIR, RD/RMDIR,
// REN/RENAME, TYPE, ECHO, CLS, VER, SET, PATH, EXIT, "D:") run here; anything
// else is a program looked up in the current directory, on the DOS PATH, among
// the product's own programs and on the host PATH, and started with execve in
// a pseudo-terminal of the PC screen's size (platform/host/vconsole.h). No host
// shell is ever involved, so no character of a command line has a meaning
// beyond the one DOS gives it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace crv {

// Run one command line and wait for it to end. The empty line (or one of only
// blanks) is an interactive prompt ("C:\>") that runs lines until EXIT.
// Returns the exit code of the last program run (0 after internal commands).
// Nothing is saved or restored around it: what the command printed stays on
// the screen, the cursor where the output left it.
//
// A line a program builds around text the user typed into a dialogue (a file
// name for the finder, the drives for the scanner, a program's options) runs
// the one program it names: a "|" in it is passed on as a character and never
// starts a second program. Pipes work in lines typed at the prompt and in
// batch files, whose running is the user's own intent.
int runCommand(const std::string& line);

// End this program and run the program file in its place (argument vector,
// no shell), the terminal given back first. dosProgramPath names the file as
// DOS does ("C:\CRV310\CRVFM.EXE", or without the extension); a host file with
// the same base name in any case, with or without .EXE/.COM, is the program.
// A missing file or directory ends the program with FatalError("File not
// found - <file>") / FatalError("Path not found - <file>").
[[noreturn]] void replaceProgram(const std::string& dosProgramPath,
                                 const std::vector<std::string>& args = {});

// Whether the last COPY command put copyHost in place as a whole binary copy
// of sourceHost (host paths), every byte of the source having gone in and the
// file closed without an error, and neither file having changed since (same
// file, size and modification time; the source's status change time too). A
// caller that must know a copy arrived whole need not read both files again
// when this says so.
bool copiedWhole(const std::string& sourceHost, const std::string& copyHost);
// The same for the two files' status as the caller has just read it.
bool copiedWhole(const struct stat& source, const struct stat& copy);
// A copy against its source (host paths, links followed): either cannot be
// looked at, both are one file under two names (a link, a directory that is
// the other), the copy is whole as copiedWhole tells, or nothing is known.
enum class CopyCheck { Unreadable, SameFile, Whole, Unknown };
CopyCheck checkCopy(const std::string& sourceHost, const std::string& copyHost);

// ---- The parts, used by the interpreter and tested on their own ----

// One command of a line: the command word, the tail that follows it with the
// redirections taken out (as DOS hands it to a program: starting with the
// character after the word, usually a blank), and the redirections.
struct CommandPart {
  std::string word;
  std::string tail;
  std::string input;   // "< file", empty when none
  std::string output;  // "> file" or ">> file", empty when none
  bool append = false;
  bool operator==(const CommandPart&) const = default;
};

// Split a command line into the commands joined by "|". Quotes are kept as
// characters; a redirection's file name in quotes may hold blanks. The
// command word ends at a blank, a switch character "/", a delimiter (";",
// ",", "=", "+"), a redirection or "|"; "dir/w" is the command DIR with the
// tail "/w".
// With pipes false a "|" is an ordinary character of the command's tail.
std::vector<CommandPart> parseCommandLine(std::string_view line, bool pipes = true);

// The arguments of a tail as DOS's internal commands see them: separated by
// blanks, tabs, ";", "," and "="; a switch "/x" is an argument of its own
// even when glued to a name ("a.txt/b" and "/s/f" give two each). A text in
// double quotes is part of one argument whatever it holds, the quotes kept
// for the drive layer, which reads them (a new name in quotes is made as
// typed, a long name).
std::vector<std::string> splitArguments(std::string_view tail);

// The argument vector a host program gets for a tail: split on blanks only
// (not those inside double quotes), so that a program that joins its
// arguments with blanks rebuilds the tail and a quoted name stays whole.
std::vector<std::string> tailToArgv(std::string_view tail);

// The arguments a program started by the interpreter gets (argv[0] not
// included): the tail split on blanks. DOS's programs (a NAME.EXE or
// NAME.COM found in a DOS directory, the product's own programs) take DOS
// paths and get them as typed. Any other program is a host program: each
// argument that names an existing file or directory of a mapped drive by its
// DOS name ("H:\NOTES.TXT", an alias such as "REPORT~1.TXT", a name in
// another case) is given as the host path, unless it already is that path
// relative to the working directory; switches ("-x", "/x", and so host
// paths such as "/etc"), wildcards, a drive alone ("C:") and anything that
// names nothing pass unchanged, but for the double quotes around a name with
// blanks, which are taken out. A first
// argument "/HOST" is dropped and the rest passes unchanged. Needs the
// drive layer.
std::vector<std::string> programArguments(std::string_view tail, bool dosProgram);

// Whether a host file holds a DOS program, machine code the interpreter runs
// in the DOS machine (DOSBox) instead of the host: a NAME.EXE or NAME.COM with
// an EXE header ("MZ"), or a NAME.COM that is none of an ELF program, a
// script ("#!") and one of the product's own programs.
bool isDosProgramFile(const std::string& hostPath);

// True for the device NUL in any case, with or without a colon ("nul", "NUL:").
bool isNulDevice(std::string_view name);

}  // namespace crv
