#include "platform/dosnames.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"

namespace crv {
namespace {

// Characters DOS refuses inside a name field (besides blanks and control
// codes); "\" and "/" cannot be part of a name either.
bool forbidden(uint8_t c) {
  static constexpr std::string_view kBad = "\"+=,;:<>[]|?*\\/";
  return c < 0x20 || c == 0x7F || kBad.find(static_cast<char>(c)) != std::string_view::npos;
}

bool nameChar(uint8_t c) {
  return c != ' ' && c != '.' && !forbidden(c) && !(c >= 'a' && c <= 'z');
}

// Upper case for the Latin-1 letters that code page 437 has in both cases.
char32_t upperLatin(char32_t u) {
  if (u >= 'a' && u <= 'z') return u - 32;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) {
    char32_t up = u - 0x20;
    if (unicodeToCp437(up) >= 0) return up;
  }
  return u;
}

// hostToCp437Upper, telling whether every character had a CP437 byte.
std::string toDos(std::string_view host, bool& lossless) {
  std::string out;
  lossless = true;
  size_t pos = 0;
  out.reserve(host.size());
  while (pos < host.size()) {
    // Printable ASCII is the same byte in code page 437: no decoding needed
    // for the names most directories are made of.
    const auto c = static_cast<unsigned char>(host[pos]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c));
      ++pos;
      continue;
    }
    char32_t u = 0;
    if (!decodeUtf8(host, pos, u)) {
      out.push_back('_');
      lossless = false;
      continue;
    }
    int b = unicodeToCp437(upperLatin(u));
    if (b < 0 || (b < 0x20 && u >= 0x80)) {  // a picture glyph is not a name character
      out.push_back('_');
      lossless = false;
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

uint32_t fnv1a(std::string_view s, uint32_t seed = 0) {
  uint32_t h = 2166136261u ^ (seed * 0x9E3779B9u);
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// The name and extension fields an alias is built from.
void aliasFields(std::string_view host, std::string& base, std::string& ext) {
  bool lossless = true;
  std::string u = toDos(host, lossless);
  size_t first = u.find_first_not_of('.');
  u = first == std::string::npos ? std::string() : u.substr(first);
  while (!u.empty() && (u.back() == '.' || u.back() == ' ')) u.pop_back();
  size_t dot = u.rfind('.');
  std::string b = dot == std::string::npos ? u : u.substr(0, dot);
  std::string e = dot == std::string::npos ? std::string() : u.substr(dot + 1);
  auto clean = [](const std::string& in, size_t limit) {
    std::string r;
    for (unsigned char c : in) {
      if (c == ' ' || c == '.') continue;
      r.push_back(forbidden(c) ? '_' : static_cast<char>(c));
      if (r.size() == limit) break;
    }
    return r;
  };
  base = clean(b, 8);
  ext = clean(e, 3);
  if (base.empty()) base = "_";
}

void fcbFields(std::string_view name, std::string& f) {
  f.assign(11, ' ');
  if (name == "." || name == "..") {
    f.replace(0, name.size(), name);
    return;
  }
  size_t dot = name.rfind('.');
  std::string_view b = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view e = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  auto fill = [&](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) f[at + k] = '?';
        return;
      }
      f[at + i] = part[i];
    }
  };
  fill(b, 0, 8);
  fill(e, 8, 3);
}

}  // namespace

std::string deviceName(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  for (auto d : kDevices)
    if (base == d) return base;
  return "";
}

bool isValid83(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view b = name.substr(0, dot);
  std::string_view e = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (b.empty() || b.size() > 8 || e.size() > 3) return false;
  if (dot != std::string_view::npos && e.empty()) return false;
  for (unsigned char c : b)
    if (!nameChar(c)) return false;
  for (unsigned char c : e)
    if (!nameChar(c)) return false;
  return deviceName(name).empty();
}

std::string hostToCp437Upper(std::string_view host) {
  bool lossless = true;
  return toDos(host, lossless);
}

namespace {

// Base-36 digits of a hash.
std::string base36(uint32_t h, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, h /= 36) out[static_cast<size_t>(i)] = kDigits[h % 36];
  return out;
}

// The alias a long name gets at one level of the hash: up to four
// characters of its own, "~" and three characters of a hash of the whole
// host name (LONG~K3F.TXT); at the later levels, which hash differently,
// three characters, "~", the level and three hash characters (LON~2QX7).
// The forms of different levels never meet: "~" stands at another place
// for the same length.
std::string hashedAlias(std::string_view host, int level) {
  std::string base, ext;
  aliasFields(host, base, ext);
  uint32_t h = fnv1a(host, static_cast<uint32_t>(level));
  // FNV's low bits are weak for names that differ by a swap of characters;
  // the digits come from low bits, so they are mixed through first.
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  std::string name = level == 1 ? base.substr(0, 4) + "~" + base36(h, 3)
                                : base.substr(0, 3) + "~" + std::to_string(level) + base36(h, 3);
  return ext.empty() ? name : name + "." + ext;
}

// The highest level; past it (two names whose hashes meet at nine levels
// in one directory) the names are told apart by their order instead.
constexpr int kHashLevels = 9;

}  // namespace

std::string naturalAlias(std::string_view host) {
  bool lossless = true;
  std::string u = toDos(host, lossless);
  if (lossless && isValid83(u)) return u;
  return hashedAlias(host, 1);
}

std::vector<std::string> makeAliases(const std::vector<std::string>& hosts, bool* contested) {
  std::vector<std::string> out(hosts.size());
  if (contested) *contested = false;
  std::unordered_map<std::string, size_t> count;
  std::unordered_set<std::string> taken;
  taken.reserve(hosts.size() * 2);
  // A host name that is its own valid 8.3 name in upper case is that name.
  // One that is valid only once upper-cased claims its upper-case form
  // unless another entry has the same form: no case twin takes the other's.
  std::vector<std::string> upperForm(hosts.size());
  for (size_t i = 0; i < hosts.size(); ++i) {
    bool lossless = true;
    std::string u = toDos(hosts[i], lossless);
    if (!lossless || !isValid83(u)) continue;
    if (u == hosts[i]) {
      taken.insert(u);
      out[i] = std::move(u);
    } else {
      ++count[u];
      upperForm[i] = std::move(u);
    }
  }
  for (size_t i = 0; i < hosts.size(); ++i) {
    if (upperForm[i].empty()) continue;
    if (count[upperForm[i]] == 1 && !taken.count(upperForm[i]))
      out[i] = std::move(upperForm[i]);
    else if (contested)
      *contested = true;
  }
  for (auto& a : out)
    if (!a.empty()) taken.insert(a);  // the upper-cased ones too
  // Every other name: its hashed alias of level 1, or, when another entry
  // of the directory meets it there, of the next level for both of them.
  // An alias thus depends on the directory only when two names meet, and
  // an alias that two names meet on names neither of them.
  std::vector<size_t> pending;
  for (size_t i = 0; i < hosts.size(); ++i)
    if (out[i].empty()) pending.push_back(i);
  for (int level = 1; level <= kHashLevels && !pending.empty(); ++level) {
    std::unordered_map<std::string, int> seen;
    std::vector<std::string> cand(pending.size());
    for (size_t k = 0; k < pending.size(); ++k) {
      cand[k] = hashedAlias(hosts[pending[k]], level);
      ++seen[cand[k]];
    }
    std::vector<size_t> next;
    for (size_t k = 0; k < pending.size(); ++k) {
      if (seen[cand[k]] == 1 && !taken.count(cand[k])) {
        taken.insert(cand[k]);
        out[pending[k]] = std::move(cand[k]);
      } else {
        next.push_back(pending[k]);
        if (contested) *contested = true;
      }
    }
    pending = std::move(next);
  }
  // Beyond belief, but named all the same: by order of host name.
  std::sort(pending.begin(), pending.end(),
            [&](size_t a, size_t b) { return hosts[a] < hosts[b]; });
  for (size_t i : pending) {
    std::string base, ext;
    aliasFields(hosts[i], base, ext);
    for (uint32_t n = 0; out[i].empty(); ++n) {
      std::string cand = base.substr(0, 2) + "~0" + base36(n, 4) + (ext.empty() ? "" : "." + ext);
      if (taken.insert(cand).second) out[i] = std::move(cand);
    }
  }
  return out;
}

std::string truncate83(std::string_view name) {
  std::string up(name);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  size_t dot = up.find('.');
  std::string b = up.substr(0, dot).substr(0, 8);
  if (dot == std::string::npos) return b;
  std::string e = up.substr(dot + 1);
  e = e.substr(0, e.find('.')).substr(0, 3);
  return e.empty() ? b : b + "." + e;
}

bool hasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string toFcb(std::string_view name) {
  std::string f;
  fcbFields(name, f);
  return f;
}

bool fcbMatch(std::string_view fcb, std::string_view name) {
  std::string n;
  fcbFields(name, n);
  for (size_t i = 0; i < 11; ++i)
    if (fcb[i] != '?' && fcb[i] != n[i]) return false;
  return true;
}

bool wildMatch(std::string_view pattern, std::string_view name) {
  return fcbMatch(toFcb(pattern), name);
}

}  // namespace crv
