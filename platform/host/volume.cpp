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

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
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
  while (!out.empty() && out.back() == ' ') out.pop_back();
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
  int start = -1, end = static_cast<int>(lines.size());
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    std::string t = trim(lines[static_cast<size_t>(i)]);
    if (start < 0 && t == header) {
      start = i;
    } else if (start >= 0 && !t.empty() && t[0] == '[') {
      end = i;
      break;
    }
  }
  if (start < 0) {
    if (!value.empty()) {
      if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
      lines.push_back(header);
      lines.push_back(setting);
    }
  } else {
    int found = -1, last = start;
    for (int i = start + 1; i < end; ++i) {
      std::string t = trim(lines[static_cast<size_t>(i)]);
      if (t.empty() || t[0] == ';' || t[0] == '#') continue;
      last = i;
      size_t eq = t.find_first_of("=:");
      if (eq != std::string::npos && trim(t.substr(0, eq)) == key) found = i;
    }
    if (found >= 0 && value.empty())
      lines.erase(lines.begin() + found);
    else if (found >= 0)
      lines[static_cast<size_t>(found)] = setting;
    else if (!value.empty())
      lines.insert(lines.begin() + last + 1, setting);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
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
