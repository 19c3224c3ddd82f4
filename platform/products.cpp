#include "platform/products.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/settings.h"

namespace crv {

namespace {

constexpr OwnProgram kPrograms[] = {
    {"crv10", true},
    {"crvap", true},
    {"crvai", true},
    // The companion programs.
    {"crvfv", true},
    {"crvff", true},
    {"crvav", true},
    {"crvom", true},
    {"crvpr", true},
    {"crvcl", true},
    {"crvpa", true},
    {"crvsi", true},
    {"crvkb", true},
    {"crvfm", true},
    {"crvrv", true},
    {"crvpk", true},
    // The disk utilities of our DOS (dosutil/).
    {"backup", false},
    {"restore", false},
    {"chkdsk", false},
    {"diskcopy", false},
    {"scan", false},
    // The external commands of our DOS (doscmd/).
    {"attrib", false},
    {"find", false},
    {"more", false},
    {"sort", false},
    {"tree", false},
    {"xcopy", false},
    {"move", false},
    {"fc", false},
    {"deltree", false},
    {"mem", false},
    // EDIT is the office manager's Notepad (a link to crvom by this name).
    {"edit", false},
};

bool sameName(std::string_view dos, std::string_view file) {
  if (dos.size() != file.size()) return false;
  for (size_t i = 0; i < dos.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(dos[i])) != file[i]) return false;
  return true;
}

}  // namespace

std::span<const OwnProgram> ownPrograms() {
  return kPrograms;
}

std::vector<LinkResult> linkHomePrograms(const std::string& hostDir) {
  std::vector<LinkResult> out;
  const std::string bin = programDir();
  for (const OwnProgram& own : kPrograms) {
    if (!own.home) continue;
    std::string name = own.file;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    name += ".EXE";
    const std::string target = bin + "/" + own.file;
    const std::string link = hostDir + "/" + name;
    if (::access(target.c_str(), X_OK) != 0) {
      out.push_back({name, LinkOutcome::Missing});
      continue;
    }
    struct stat st;
    if (::lstat(link.c_str(), &st) == 0) {
      char buf[PATH_MAX];
      ssize_t n = S_ISLNK(st.st_mode) ? ::readlink(link.c_str(), buf, sizeof buf - 1) : -1;
      if (n >= 0 && std::string(buf, static_cast<size_t>(n)) == target) {
        out.push_back({name, LinkOutcome::Present});
        continue;
      }
      // A link that leads nowhere (the programs were moved) is ours to
      // renew; anything else is the user's.
      struct stat to;
      if (!S_ISLNK(st.st_mode) || ::stat(link.c_str(), &to) == 0) {
        out.push_back({name, LinkOutcome::Kept});
        continue;
      }
      ::unlink(link.c_str());
    }
    bool ok = ::symlink(target.c_str(), link.c_str()) == 0;
    out.push_back({name, ok ? LinkOutcome::Linked : LinkOutcome::Failed});
  }
  return out;
}

std::string ownProgramPath(std::string_view dosName) {
  std::string_view base = dosName;
  if (base.size() > 4) {
    std::string_view ext = base.substr(base.size() - 4);
    if (sameName(ext, ".exe") || sameName(ext, ".com")) base.remove_suffix(4);
  }
  for (const OwnProgram& p : kPrograms) {
    if (!sameName(base, p.file)) continue;
    std::string path = programDir() + "/" + p.file;
    return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
  }
  return {};
}

bool isOwnProgramFile(const std::string& hostPath) {
  char* real = ::realpath(hostPath.c_str(), nullptr);
  if (!real) return false;
  std::string target(real);
  std::free(real);
  for (const OwnProgram& p : kPrograms) {
    char* own = ::realpath((programDir() + "/" + p.file).c_str(), nullptr);
    if (!own) continue;
    bool same = target == own;
    std::free(own);
    if (same) return true;
  }
  return false;
}

}  // namespace crv
