/*
 * Splits a file spec by taking off the drive and then cutting at the last backslash, which RINSTR
 * finds by searching the reversed text.
 */
#include "util/parsefsp.h"

#include <algorithm>

namespace crv {
namespace {

// Overwrite a fixed-width buffer from its first character, cut to its width.
void overwrite(std::string& buf, const std::string& part) {
  buf.replace(0, std::min(part.size(), buf.size()), part.substr(0, buf.size()));
}

}  // namespace

void REVSTR(std::string& text) {
  size_t i = 0, j = text.size();
  while (j > i + 1) std::swap(text[i++], text[--j]);
}

void RINSTR(const std::string& text, const std::string& pattern, int& position) {
  std::string t = text, p = pattern;
  REVSTR(t);
  REVSTR(p);
  size_t c = t.find(p);
  // For "A\B\C" the reversed text has its first backslash at c = 1, so the result is 5 - 1 - 2 + 2
  // = 4, the place of the last one.
  position = c == std::string::npos
                 ? 0
                 : static_cast<int>(text.size()) - static_cast<int>(pattern.size()) -
                       static_cast<int>(c + 1) + 2;
}

void PARSEFSP(const std::string& spec, std::string& drive, int& hasDrive, std::string& path,
              int& pathLen, std::string& name, int& nameLen) {
  // The outputs are blanked before spec is copied, so spec must not be one of them.
  drive.assign(1, ' ');
  path.assign(64, ' ');
  name.assign(12, ' ');
  std::string copy = spec;
  hasDrive = 0;
  if (copy.size() >= 2 && copy[1] == ':') {
    drive[0] = copy[0];
    hasDrive = 1;
    copy = copy.substr(2);
  }
  int pos = 0;
  RINSTR(copy, "\\", pos);
  std::string rest;
  if (pos == 0) {
    pathLen = 0;
    rest = copy;
  } else if (pos == 1) {
    overwrite(path, "\\");
    pathLen = 1;
    rest = copy.substr(1);
  } else {
    // "\DOS\A.TXT" has pos 5, which gives the path "\DOS" of length 4 and the name "A.TXT".
    overwrite(path, copy.substr(0, static_cast<size_t>(pos - 1)));
    pathLen = pos - 1;
    rest = copy.substr(static_cast<size_t>(pos));
  }
  overwrite(name, rest);
  nameLen = static_cast<int>(rest.size());
}

}  // namespace crv
