// Writes a manual page with the programs of the product filled in: a line
// `.\" programs: KIND` (companion or dosutil) becomes one entry for each
// program of that kind in the table of platform/host/products.cpp, so that the
// pages list what the build installs and a new program needs no edit here.
//   crvmanpage SOURCE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/host/products.h"

namespace {

// Text as roff reads it: a backslash is the escape character, and a dash in
// a command line is a minus sign, not a hyphen that may be typeset.
std::string roff(const std::string& text, bool minus) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-' && minus)
      out += "\\-";
    else
      out += c;
  }
  return out;
}

bool kindOf(const std::string& word, crv::ProgramKind& kind) {
  if (word == "companion")
    kind = crv::ProgramKind::Companion;
  else if (word == "dosutil")
    kind = crv::ProgramKind::DosUtility;
  else
    return false;
  return true;
}

std::string entries(crv::ProgramKind kind) {
  std::string out;
  for (const crv::OwnProgram& p : crv::ownPrograms()) {
    if (p.kind != kind) continue;
    out += ".TP\n\\fB" + std::string(p.file) + "\\fP";
    if (*p.usage) out += " " + roff(p.usage, true);
    // \& keeps a text that starts with a dot or a quote from reading as a request.
    out += "\n\\&" + roff(p.about, false) + "\n";
  }
  return out.empty() ? ".PP\nNone.\n" : out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: crvmanpage SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "crvmanpage: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string marker = ".\\\" programs: ";
  std::string page, line;
  while (std::getline(in, line)) {
    crv::ProgramKind kind;
    if (line.starts_with(marker)) {
      if (!kindOf(line.substr(marker.size()), kind)) {
        std::cerr << "crvmanpage: " << argv[1] << ": unknown kind in " << line << "\n";
        return 1;
      }
      page += entries(kind);
    } else {
      page += line + "\n";
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "crvmanpage: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
