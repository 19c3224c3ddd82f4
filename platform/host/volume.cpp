#include "platform/host/volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/unique_fd.h"
#include "platform/host/settings.h"

namespace crv {

namespace {

// Blanks as the settings file's reader counts them: any white space.
bool blank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

bool checkLabel(std::string_view typed, std::string& label, std::string& error) {
  std::string out;
  for (unsigned char c : typed) {
    if (c < 32 || std::string_view("*?/\\|.,;:+=[]<>\"").find(static_cast<char>(c)) !=
                      std::string_view::npos) {
      error = "Invalid characters in volume label";
      return false;
    }
    out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  // Blanks around it go: the settings file, which keeps the label, trims
  // its values, so a leading blank would be lost on the next read anyway.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out.erase(
      0, out.find_first_not_of(' ') == std::string::npos ? out.size() : out.find_first_not_of(' '));
  if (out.size() > 11) {
    error = "Too many characters in volume label";
    return false;
  }
  label = out;
  return true;
}

std::string volumeSerial(const Drive& drive) {
  struct stat st;
  if (::stat(drive.root.c_str(), &st) != 0) return "0000-0000";
  const uint64_t h = (static_cast<uint64_t>(st.st_dev) * 0x9E3779B97F4A7C15ull) ^ st.st_ino;
  char serial[16];
  std::snprintf(serial, sizeof serial, "%04X-%04X", static_cast<unsigned>((h >> 48) & 0xFFFF),
                static_cast<unsigned>((h >> 16) & 0xFFFF));
  return serial;
}

std::string setIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const std::string header = "[" + section + "]";
  const std::string setting = key + " = " + value;
  // Lines are taken as the reader takes them. A section is what lies
  // between "[" and the first "]" ("[drive C] ; main disk" is [drive C]),
  // and may appear more than once; an indented line after a setting goes on
  // with its value; the last line of a key is the one that counts. So the
  // key's last line is replaced and every other line holding it goes, in
  // every part of the section.
  std::vector<bool> drop(lines.size(), false);
  int at = -1, last = -1;
  bool inside = false;
  std::string prev;  // the key of the setting an indented line would go on with
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& raw = lines[static_cast<size_t>(i)];
    const std::string t = trim(raw);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (blank(raw[0]) && !prev.empty()) {
      if (inside) last = i;
      if (inside && prev == key) drop[static_cast<size_t>(i)] = true;
      continue;
    }
    if (t[0] == '[') {
      inside = t.compare(0, header.size(), header) == 0;
      prev.clear();
      if (inside) last = i;
      continue;
    }
    const size_t eq = t.find_first_of("=:");
    prev = eq == std::string::npos ? std::string() : trim(t.substr(0, eq));
    if (!inside) continue;
    last = i;
    if (prev == key) {
      if (at >= 0) drop[static_cast<size_t>(at)] = true;
      at = i;
    }
  }
  if (at >= 0) {
    if (value.empty())
      drop[static_cast<size_t>(at)] = true;
    else
      lines[static_cast<size_t>(at)] = setting;
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!drop[i]) out += lines[i] + "\n";
    if (at < 0 && !value.empty() && static_cast<int>(i) == last) out += setting + "\n";
  }
  if (last < 0 && !value.empty()) {
    if (!lines.empty() && !trim(lines.back()).empty()) out += "\n";
    out += header + "\n" + setting + "\n";
  }
  return out;
}

bool storeLabel(char letter, const std::string& label, std::string& error) {
  if (std::getenv("CORVELLE_DRIVES") || std::getenv("CORVELLE_STATE")) {
    error = "The drive map comes from CORVELLE_DRIVES, which holds no labels";
    return false;
  }
  Settings s = loadSettings();
  std::ifstream f(s.file, std::ios::binary);
  std::ostringstream old;
  old << f.rdbuf();
  if (!f) {
    error = "Cannot read " + s.file;
    return false;
  }
  std::string text = setIniValue(old.str(), std::string("drive ") + letter, "label", label);
  const std::string temp = s.file + ".new";
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  bool ok = fd &&
            ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd.get()) == 0;
  // The close's own result counts: a network file system reports a lost write there.
  if (fd) ok = ::close(fd.release()) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), s.file.c_str()) == 0;
  if (!ok) {
    error = "Cannot write " + s.file + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
  }
  return ok;
}

}  // namespace crv
