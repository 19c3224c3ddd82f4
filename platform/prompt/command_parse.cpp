// Command-line parsing as DOS does it: redirections anywhere in a command,
// "|" between commands, a command word that ends at the first delimiter or
// switch character, and, as the later DOS had it, a long name in double
// quotes as one argument.
#include <array>
#include <cctype>

#include "platform/dos/dosnames.h"
#include "platform/prompt/command.h"

namespace crv {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isDelimiter(char c) {
  return isBlank(c) || c == ';' || c == ',' || c == '=';
}

// Characters that end a redirection's file name.
bool endsFileName(char c) {
  return isBlank(c) || c == '<' || c == '>' || c == '|';
}

// DOS recognises these even when a path follows without a blank ("cd\",
// "cd..", "md\new", "echo."), because "." and "\" cannot follow the name of a
// program file.
constexpr std::array kGluedInternal = {"CHDIR", "MKDIR", "RMDIR", "ECHO", "CD", "MD", "RD"};

// One command (no "|" inside): word, tail and redirections.
CommandPart parseOne(std::string_view s) {
  CommandPart part;
  // Take the redirections out first; what is left is word and tail.
  std::string rest;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '<' || c == '>') {
      bool out = c == '>';
      bool append = out && i + 1 < s.size() && s[i + 1] == '>';
      i += append ? 2 : 1;
      while (i < s.size() && isBlank(s[i])) ++i;
      size_t b = i;
      for (bool quoted = false; i < s.size() && (quoted || !endsFileName(s[i])); ++i)
        if (s[i] == '"') quoted = !quoted;
      std::string name(s.substr(b, i - b));
      if (out) {
        part.output = name;
        part.append = append;
      } else {
        part.input = name;
      }
      continue;
    }
    rest.push_back(c);
    ++i;
  }
  size_t b = 0;
  while (b < rest.size() && (isDelimiter(rest[b]) || rest[b] == '+')) ++b;
  size_t e = b;
  while (e < rest.size() && !isDelimiter(rest[e]) && rest[e] != '/' && rest[e] != '+') ++e;
  std::string word = rest.substr(b, e - b);
  std::string uw = dosUpper(word);
  for (std::string_view name : kGluedInternal) {
    if (uw.size() > name.size() && uw.compare(0, name.size(), name) == 0 &&
        (uw[name.size()] == '.' || uw[name.size()] == '\\')) {
      e = b + name.size();
      word = rest.substr(b, name.size());
      break;
    }
  }
  part.word = word;
  part.tail = rest.substr(e);
  return part;
}

}  // namespace

std::vector<CommandPart> parseCommandLine(std::string_view line, bool pipes) {
  std::vector<CommandPart> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = pipes ? line.find('|', start) : std::string_view::npos;
    std::string_view piece =
        line.substr(start, bar == std::string_view::npos ? line.npos : bar - start);
    parts.push_back(parseOne(piece));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // A line of blanks is no command at all.
  if (parts.size() == 1 && parts[0].word.empty() && parts[0].input.empty() &&
      parts[0].output.empty() && parts[0].tail.find_first_not_of(" \t") == std::string::npos)
    parts.clear();
  return parts;
}

std::vector<std::string> splitArguments(std::string_view tail) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < tail.size()) {
    if (isDelimiter(tail[i])) {
      ++i;
      continue;
    }
    size_t b = i;
    // A switch is "/" and what follows up to the next delimiter or "/"; a
    // text in double quotes belongs to its argument, blanks and all.
    bool quoted = tail[i++] == '"';
    for (; i < tail.size() && (quoted || (!isDelimiter(tail[i]) && tail[i] != '/')); ++i)
      if (tail[i] == '"') quoted = !quoted;
    args.emplace_back(tail.substr(b, i - b));
  }
  return args;
}

std::vector<std::string> tailToArgv(std::string_view tail) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < tail.size()) {
    if (isBlank(tail[i])) {
      ++i;
      continue;
    }
    size_t b = i;
    for (bool quoted = false; i < tail.size() && (quoted || !isBlank(tail[i])); ++i)
      if (tail[i] == '"') quoted = !quoted;
    args.emplace_back(tail.substr(b, i - b));
  }
  return args;
}

bool isNulDevice(std::string_view name) {
  std::string u = dosUpper(name);
  return u == "NUL" || u == "NUL:";
}

}  // namespace crv
