// Fuzz target for the command line parser: a line as typed at the prompt or
// read from a batch file, split into commands, redirections and arguments.
//
// Checked for every line, with and without pipes:
//   - a command per "|" (none for a line of blanks and delimiters), and
//     with pipes off every "|" is kept as a character of the one command;
//   - the word and the tail are, in order, characters of the command, and
//     without redirections the command's end after the delimiters in
//     front; no "<" or ">" is left in either;
//   - a redirection's file name holds no blank, "<", ">" or "|";
//   - the command word holds no delimiter, switch character or "+";
//   - the tail's arguments (as internal commands see them) are pieces of the
//     tail with no delimiter in them, and a "/" only in front;
//   - a program's argument vector, joined with blanks, is the tail with its
//     runs of blanks made one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/sandbox.h"
#include "platform/prompt/command.h"

namespace {

using crv::fuzz::fault;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDelimiter(char c) {
  return isBlank(c) || c == ';' || c == ',' || c == '=';
}

// Whether `part` can be read off `s` in order (a subsequence).
bool within(std::string_view part, std::string_view s) {
  size_t at = 0;
  for (char c : part) {
    at = s.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

void checkPart(const crv::CommandPart& p, std::string_view piece) {
  for (const std::string* name : {&p.input, &p.output})
    if (name->find_first_of(" \t<>|") != std::string::npos) fault("redirection name " + *name);
  if (p.append && piece.find(">>") == std::string_view::npos) fault("append without >>");
  if (p.word.find_first_of(" \t;,=/+<>") != std::string::npos) fault("word " + p.word);
  if (p.tail.find_first_of("<>") != std::string::npos) fault("redirection left in tail");
  // Word and tail together are what the piece holds outside its
  // redirections, after the delimiters in front of the word.
  const std::string rest = p.word + p.tail;
  if (!within(rest, piece)) fault("word and tail not from the line");
  if (piece.find_first_of("<>") == std::string_view::npos) {
    // Without redirections they are the piece's end, after delimiters only.
    if (rest.size() > piece.size() || piece.substr(piece.size() - rest.size()) != rest)
      fault("word and tail not the end of the command");
    for (char c : piece.substr(0, piece.size() - rest.size()))
      if (!isDelimiter(c) && c != '+') fault("a character before the word lost");
  }
}

void checkArguments(std::string_view tail) {
  for (const std::string& a : crv::splitArguments(tail)) {
    if (a.empty()) fault("empty argument");
    for (size_t i = 0; i < a.size(); ++i) {
      if (isDelimiter(a[i])) fault("delimiter inside argument " + a);
      if (a[i] == '/' && i > 0) fault("switch character inside argument " + a);
    }
    if (tail.find(a) == std::string_view::npos) fault("argument not in tail: " + a);
  }
  std::string joined;
  for (const std::string& a : crv::tailToArgv(tail)) {
    if (a.empty() || a.find_first_of(" \t") != std::string::npos) fault("argv word " + a);
    joined += (joined.empty() ? "" : " ") + a;
  }
  std::string collapsed;
  bool gap = false;
  for (char c : tail) {
    if (isBlank(c)) {
      gap = true;
      continue;
    }
    if (gap && !collapsed.empty()) collapsed += ' ';
    gap = false;
    collapsed += c;
  }
  if (joined != collapsed) fault("argv does not rebuild the tail");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  size_t bars = 0;
  for (char c : line) bars += c == '|';
  for (bool pipes : {true, false}) {
    const auto parts = crv::parseCommandLine(line, pipes);
    const size_t expected = pipes ? bars + 1 : 1;
    if (parts.empty()) {
      // Nor is a line of redirections alone, whose names may be lost: the
      // last redirection of a kind is the one that counts.
      if (line.find_first_not_of(" \t;,=+") != std::string_view::npos &&
          line.find_first_of("<>") == std::string_view::npos)
        fault("a line of more than blanks and delimiters gave nothing");
      continue;
    }
    if (parts.size() != expected) fault("commands do not match the bars");
    size_t start = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      size_t end = pipes ? line.find('|', start) : std::string_view::npos;
      if (end == std::string_view::npos) end = line.size();
      const std::string_view piece = line.substr(start, end - start);
      checkPart(parts[i], piece);
      // With pipes off every "|" is a character of the command, never of
      // a redirection's name; with them on none is left.
      size_t kept = 0;
      for (char c : parts[i].word + parts[i].tail) kept += c == '|';
      if (kept != (pipes ? 0 : bars)) fault("a bar lost or kept");
      checkArguments(parts[i].tail);
      start = end + 1;
    }
    crv::isNulDevice(line);
  }
  return 0;
}
