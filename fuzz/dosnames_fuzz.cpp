// Fuzz target for DOS's name rules: the input's lines are the host names of
// one directory (any bytes, as a foreign disk gives them).
//
// Checked:
//   - every alias is a valid 8.3 name, no two names share one, and a name
//     whose upper-case form is a valid 8.3 name and is contested by no
//     other keeps that form;
//   - the aliases do not depend on the listing's order, and a name alone in
//     its directory gets its natural alias;
//   - when names come and go, an alias never moves to another file: an
//     alias both the whole directory and half of it give names one file;
//   - an alias matches itself, "*.*" and itself with characters turned
//     into "?" or a field's end into "*";
//   - truncate83 gives a stored name (8 and 3 characters, upper case) and
//     gives it again for its own result; dosUpper keeps the length and is
//     its own result; a valid 8.3 name is its own upper case and truncation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/sandbox.h"
#include "platform/dos/dosnames.h"

namespace {

using crv::fuzz::fault;

void checkStored(const std::string& n, const std::string& from) {
  const size_t dot = n.find('.');
  const size_t base = dot == std::string::npos ? n.size() : dot;
  if (base > 8 || (dot != std::string::npos && (n.size() - dot - 1 > 3 || n.size() - dot - 1 == 0)))
    fault("truncate83(" + from + ") = " + n);
  if (n.find('.', base + 1) != std::string::npos || crv::dosUpper(n) != n)
    fault("truncate83(" + from + ") = " + n);
  if (crv::truncate83(n) != n) fault("truncate83 not its own result for " + n);
}

void checkMatches(const std::string& alias, uint32_t bits) {
  if (!crv::wildMatch("*.*", alias) || !crv::wildMatch(alias, alias) ||
      !crv::wildMatch("????????.???", alias))
    fault("alias does not match itself or *.*: " + alias);
  std::string q = alias;
  for (size_t i = 0; i < q.size(); ++i)
    if (q[i] != '.' && (bits >> (i % 32)) & 1) q[i] = '?';
  if (!crv::wildMatch(q, alias)) fault(q + " does not match " + alias);
  const size_t dot = alias.find('.');
  const size_t cut = dot == std::string::npos ? alias.size() : dot;
  const std::string star = alias.substr(0, std::min<size_t>(cut, bits % 9)) + "*" +
                           (dot == std::string::npos ? "" : alias.substr(dot));
  if (!crv::wildMatch(star, alias)) fault(star + " does not match " + alias);
  if (!crv::fcbMatch(crv::toFcb(alias), alias)) fault("fcb of " + alias);
}

std::map<std::string, std::string> byAlias(const std::vector<std::string>& names,
                                           const std::vector<std::string>& aliases) {
  std::map<std::string, std::string> out;
  for (size_t i = 0; i < names.size(); ++i)
    if (!out.emplace(aliases[i], names[i]).second) fault("two names on alias " + aliases[i]);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  std::set<std::string> seen;
  uint32_t bits = 0;
  for (size_t b = 0; b < text.size() && names.size() < 64;) {
    size_t e = text.find('\n', b);
    if (e == std::string_view::npos) e = text.size();
    std::string line(text.substr(b, e - b));
    b = e + 1;
    for (char c : line) bits = bits * 31 + static_cast<uint8_t>(c);
    // Every line goes through the stored-name rules; only what a directory
    // can hold is a host name.
    const std::string up = crv::dosUpper(line);
    if (up.size() != line.size() || crv::dosUpper(up) != up) fault("dosUpper of " + line);
    checkStored(crv::truncate83(line), line);
    if (crv::isValid83(line)) {
      if (up != line || crv::truncate83(line) != line) fault("valid 8.3 name changed: " + line);
      if (!crv::deviceName(line).empty()) fault("device accepted as a name: " + line);
    }
    if (line.empty() || line == "." || line == ".." || line.find('/') != std::string::npos ||
        line.find('\0') != std::string::npos)
      continue;
    if (seen.insert(line).second) names.push_back(line);
  }
  if (names.empty()) return 0;

  bool contested = false;
  const std::vector<std::string> aliases = crv::makeAliases(names, &contested);
  if (aliases.size() != names.size()) fault("an alias per name");
  const auto all = byAlias(names, aliases);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& a = aliases[i];
    if (!crv::isValid83(a)) fault("alias " + a + " of " + names[i] + " is no 8.3 name");
    checkMatches(a, bits + static_cast<uint32_t>(i));
    if (crv::ownsItsName(names[i]) && !contested && a != crv::hostToCp437Upper(names[i]))
      fault(names[i] + " does not keep its own name");
    if (crv::makeAliases({names[i]})[0] != crv::naturalAlias(names[i]))
      fault("natural alias of " + names[i]);
  }

  std::vector<std::string> reversed(names.rbegin(), names.rend());
  const std::vector<std::string> back = crv::makeAliases(reversed);
  if (byAlias(reversed, back) != all) fault("aliases depend on the order");

  const std::vector<std::string> half(names.begin(), names.begin() + (names.size() + 1) / 2);
  for (const auto& [alias, name] : byAlias(half, crv::makeAliases(half))) {
    auto it = all.find(alias);
    // Only a file whose own name that is takes it over (a case twin come,
    // say README.TXT beside Readme.txt, or AUX~PvP beside a hashed
    // AUX~PVP): real names go before hashed ones.
    if (it != all.end() && it->second != name &&
        !(crv::ownsItsName(it->second) && crv::hostToCp437Upper(it->second) == alias))
      fault("alias " + alias + " of " + name + " moved to " + it->second);
  }
  return 0;
}
