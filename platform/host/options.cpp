#include "platform/host/options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "crv_version.h"
#include "platform/host/products.h"
#include "platform/host/terminal.h"
#include "platform/pc/cp437.h"

namespace crv {

std::string commandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::string reportText(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    char32_t u = 0;
    const bool ok = decodeUtf8(text, pos, u);
    if (ok && u >= 0x20 && u != 0x7f && !(u >= 0x80 && u < 0xa0)) {
      out.append(text.substr(start, pos - start));
      continue;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (size_t i = start; i < pos; ++i) {
      const auto b = static_cast<uint8_t>(text[i]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string versionLine(const char* name) {
  return std::string(name) +
         " (Corvelle " CRV_VERSION ") build " CRV_BUILD_VERSION
         "\n"
         "Copyright 2026 the Corvelle developers.\n"
         "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Words of the about text wrapped to lines of at most width characters.
static std::string wrapped(const std::string& text, size_t width) {
  std::string out, line;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find(' ', b);
    if (e == std::string::npos) e = text.size();
    std::string word = text.substr(b, e - b);
    b = e + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return line.empty() ? out : out + line + "\n";
}

std::string usageText(const char* name) {
  const OwnProgram* p = findOwnProgram(name);
  std::string usage = p && *p->usage ? std::string(" ") + p->usage : std::string();
  std::string text = "Usage: " + std::string(name) + usage + "\n";
  if (p) text += wrapped(p->about, 79);
  text += "\n";
  // The DOS utilities work on standard input and output, never in a window.
  if (!p || p->kind != ProgramKind::DosUtility)
    text += "  --window   show the PC screen in a window of its own, not in the terminal\n";
  text +=
      "  --help     print this help and exit\n"
      "  --version  print the version and exit\n"
      "  --         end of options: what follows goes to the program as it is\n"
      "\n";
  const char* page = !p || p->kind == ProgramKind::Main  ? name
                     : p->kind == ProgramKind::Companion ? "corvelle-companions"
                                                         : "corvelle-dos";
  return text + "Manual page: " + page + "(1)\n";
}

// Text for standard output, with the exit status a failed write turns into:
// "crvap --help > /dev/full" must not end as if the help had been shown.
static int printed(const char* name, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write the output: %s\n", name, std::strerror(errno));
    return 1;
  }
  return 0;
}

std::optional<int> standardOptions(const char* name, int argc, char** argv, std::string* tail) {
  std::string rest;
  // Started by our command interpreter, a program is in the DOS world, where
  // every argument is the program's own: "CRVFV --READ.ME" views that file.
  bool options = !onPcScreen();
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options && arg.starts_with("--")) {
      if (arg == "--") {
        options = false;
        continue;
      }
      if (arg == "--help") return printed(name, usageText(name));
      if (arg == "--version") return printed(name, versionLine(name));
      std::fprintf(stderr, "%s: unknown option '%s'; try '%s --help'\n", name,
                   reportText(arg).c_str(), name);
      return 2;
    }
    rest += ' ';
    rest += arg;
  }
  if (tail) *tail = rest;
  return std::nullopt;
}

}  // namespace crv
