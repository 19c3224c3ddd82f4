#include "platform/dos/dosnames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/pc/cp437.h"

namespace crv {
namespace {

// Characters DOS refuses inside a name field (besides blanks and control
// codes); "\" and "/" cannot be part of a name either.
// A table, since every byte of every name of a listing is asked about.
bool forbidden(uint8_t c) {
  static constexpr auto kBad = [] {
    std::array<bool, 256> t{};
    for (int i = 0; i < 0x20; ++i) t[static_cast<size_t>(i)] = true;
    t[0x7F] = true;
    for (char b : std::string_view("\"+=,;:<>[]|?*\\/")) t[static_cast<uint8_t>(b)] = true;
    return t;
  }();
  return kBad[c];
}

// DOS's upper case of code page 437, bytes 80h-FFh, as the country table
// gives it: the accented small letters become their capitals where the code
// page has them (\x82 to \x90, \x81 to \x9A, \xA4 to \xA5 ...), the
// others the plain capital (\x85 to "A"); everything else stays.
constexpr auto kUpper = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 32);
  constexpr std::pair<uint8_t, uint8_t> kHigh[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'}, {0x84, 0x8E}, {0x85, 'A'},
      {0x86, 0x8F}, {0x87, 0x80}, {0x88, 'E'}, {0x89, 'E'},  {0x8A, 'E'},
      {0x8B, 'I'},  {0x8C, 'I'},  {0x8D, 'I'}, {0x91, 0x92}, {0x93, 'O'},
      {0x94, 0x99}, {0x95, 'O'},  {0x96, 'U'}, {0x97, 'U'},  {0x98, 'Y'},
      {0xA0, 'A'},  {0xA1, 'I'},  {0xA2, 'O'}, {0xA3, 'U'},  {0xA4, 0xA5}};
  for (auto [lower, upper] : kHigh) t[lower] = upper;
  return t;
}();

// A character a stored 8.3 name may hold: no blank, dot or forbidden sign,
// and nothing upper-casing would change (a small letter, accented or not,
// is no part of a stored name).
bool nameChar(uint8_t c) {
  return c != ' ' && c != '.' && !forbidden(c) && kUpper[c] == c;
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
    int b = unicodeToCp437(u);
    if (b < 0 || (b < 0x20 && u >= 0x80)) {  // a picture glyph is not a name character
      out.push_back('_');
      lossless = false;
    } else {
      out.push_back(static_cast<char>(kUpper[static_cast<uint8_t>(b)]));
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

// The name and extension fields an alias is built from, out of the host
// name's upper-cased CP437 form.
void aliasFields(std::string_view u, std::string& base, std::string& ext) {
  size_t first = u.find_first_not_of('.');
  u = first == std::string_view::npos ? std::string_view() : u.substr(first);
  while (!u.empty() && (u.back() == '.' || u.back() == ' ')) u.remove_suffix(1);
  size_t dot = u.rfind('.');
  std::string_view b = dot == std::string_view::npos ? u : u.substr(0, dot);
  std::string_view e = dot == std::string_view::npos ? std::string_view() : u.substr(dot + 1);
  auto clean = [](std::string_view in, size_t limit, std::string& r) {
    r.clear();
    for (unsigned char c : in) {
      if (c == ' ' || c == '.') continue;
      r.push_back(forbidden(c) ? '_' : static_cast<char>(c));
      if (r.size() == limit) break;
    }
  };
  clean(b, 8, base);
  clean(e, 3, ext);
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

std::string dosUpper(std::string_view text) {
  std::string up(text);
  for (char& c : up) c = static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
  return up;
}

std::string deviceName(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  std::string base = dosUpper(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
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

std::string hostToCp437(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (size_t pos = 0; pos < host.size();) {
    char32_t u = 0;
    int b = decodeUtf8(host, pos, u) ? unicodeToCp437(u) : -1;
    out.push_back(b < 0x20 ? '?' : static_cast<char>(b));
  }
  return out;
}

namespace {

// Past the highest level (two names whose hashes meet at nine levels in
// one directory) the names are told apart by their order instead.
constexpr int kHashLevels = kAliasLevels;
static_assert(kHashLevels <= 9, "a level is one digit of the alias");

constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Base-36 digits of a hash, appended.
void appendBase36(std::string& out, uint32_t h, int digits) {
  size_t at = out.size();
  out.append(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, h /= 36) out[at + static_cast<size_t>(i)] = kBase36[h % 36];
}

// hashedAlias, given the host name's upper-cased CP437 form too. Every
// long name of every listing passes here, so it builds in one string.
std::string hashedAliasOf(std::string_view host, std::string_view dosForm, int level) {
  std::string base, ext;
  aliasFields(dosForm, base, ext);
  uint32_t h = fnv1a(host, static_cast<uint32_t>(level));
  // FNV's low bits are weak for names that differ by a swap of characters;
  // the digits come from low bits, so they are mixed through first.
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  std::string name;
  name.reserve(12);
  name.append(base, 0, level == 1 ? 4 : 3);
  name.push_back('~');
  if (level != 1) name.push_back(static_cast<char>('0' + level));
  appendBase36(name, h, 3);
  if (!ext.empty()) {
    name.push_back('.');
    name += ext;
  }
  return name;
}

}  // namespace

// The alias a long name gets at one level of the hash: up to four
// characters of its own, "~" and three characters of a hash of the whole
// host name (LONG~K3F.TXT); at the later levels, which hash differently,
// three characters, "~", the level and three hash characters (LON~2QX7).
// The forms of different levels never meet: "~" stands at another place
// for the same length.
std::string hashedAlias(std::string_view host, int level) {
  bool lossless = true;
  return hashedAliasOf(host, toDos(host, lossless), level);
}

bool ownsItsName(std::string_view host) {
  bool lossless = true;
  std::string u = toDos(host, lossless);
  return lossless && isValid83(u);
}

std::string naturalAlias(std::string_view host) {
  bool lossless = true;
  std::string u = toDos(host, lossless);
  if (lossless && isValid83(u)) return u;
  return hashedAliasOf(host, u, 1);
}

std::vector<std::string> makeAliases(const std::vector<std::string>& hosts, bool* contested) {
  const size_t n = hosts.size();
  std::vector<std::string> out(n);
  if (contested) *contested = false;
  // Each name's upper-cased CP437 form, made once: both rules start from
  // it. The tables below look at strings that stay where they are (out
  // and dosForm are never resized), so they hold views, not copies.
  std::vector<std::string> dosForm(n);
  std::vector<bool> own(n);
  std::unordered_map<std::string_view, size_t> count;
  std::unordered_set<std::string_view> taken;
  taken.reserve(n * 2);
  // A host name that is its own valid 8.3 name in upper case is that name.
  // One that is valid only once upper-cased claims its upper-case form
  // unless another entry has the same form: no case twin takes the other's.
  for (size_t i = 0; i < n; ++i) {
    bool lossless = true;
    dosForm[i] = toDos(hosts[i], lossless);
    own[i] = lossless && isValid83(dosForm[i]);
    if (!own[i]) continue;
    if (dosForm[i] == hosts[i]) {
      out[i] = dosForm[i];
      taken.insert(out[i]);
    } else {
      ++count[dosForm[i]];
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!own[i] || !out[i].empty()) continue;
    if (count[dosForm[i]] == 1 && !taken.count(dosForm[i]))
      out[i] = dosForm[i];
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
  for (size_t i = 0; i < n; ++i)
    if (out[i].empty()) pending.push_back(i);
  for (int level = 1; level <= kHashLevels && !pending.empty(); ++level) {
    std::vector<std::string> cand(pending.size());
    std::unordered_map<std::string_view, int> seen;
    seen.reserve(pending.size() * 2);
    for (size_t k = 0; k < pending.size(); ++k) {
      cand[k] = hashedAliasOf(hosts[pending[k]], dosForm[pending[k]], level);
      ++seen[cand[k]];
    }
    std::vector<size_t> next;
    for (size_t k = 0; k < pending.size(); ++k) {
      if (seen[cand[k]] == 1 && !taken.count(cand[k])) {
        out[pending[k]] = cand[k];
        taken.insert(out[pending[k]]);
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
    aliasFields(dosForm[i], base, ext);
    for (uint32_t k = 0; out[i].empty(); ++k) {
      std::string cand = base.substr(0, 2) + "~0";
      appendBase36(cand, k, 4);
      if (!ext.empty()) cand += "." + ext;
      if (taken.count(cand)) continue;
      out[i] = std::move(cand);
      taken.insert(out[i]);
    }
  }
  return out;
}

std::string truncate83(std::string_view name) {
  std::string up = dosUpper(name);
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
