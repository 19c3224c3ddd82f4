#include "platform/products.h"

#include <unistd.h>

#include <cctype>

#include "platform/settings.h"

namespace crv {

namespace {

constexpr OwnProgram kPrograms[] = {
    {"crv10", true},
    {"crvap", true},
    {"crvai", true},
    {"backup", false},
    {"restore", false},
    {"chkdsk", false},
    {"diskcopy", false},
    {"scan", false},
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

}  // namespace crv
