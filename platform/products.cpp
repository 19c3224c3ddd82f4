#include "platform/products.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/settings.h"

namespace crv {

namespace {

constexpr OwnProgram kPrograms[] = {
    {"crv10", true},
    {"crvap", true},
    {"crvai", true},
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
