#include "platform/host/windowmodule.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

#include "crv_version.h"

namespace crv {
namespace {

// The directory of this library: where the internal libraries and the
// module were installed together (or built together, in the build tree).
std::string ownDirectory() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ownDirectory), &info) == 0 || !info.dli_fname)
    return std::string();
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<Backend> openWindowModule(const Settings& settings, const std::string& title,
                                          std::string* error) {
  // Loaded once and never unloaded: the backend's code lives in it.
  static void* module = nullptr;
  if (!module) {
    const std::string dir = ownDirectory();
    const std::string path = (dir.empty() ? std::string() : dir + "/") + kWindowModuleFile;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      if (error)
        *error = std::string("cannot open a window: install the package ") + kWindowPackage;
      return nullptr;
    }
    module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      // There but not loadable: a library it needs is missing.
      const char* why = ::dlerror();
      if (error)
        *error = std::string("cannot open a window: ") + (why ? why : path) +
                 " (reinstall the package " + kWindowPackage + ")";
      return nullptr;
    }
  }
  auto entry = reinterpret_cast<WindowEntry>(::dlsym(module, kWindowEntry));
  if (!entry) {
    if (error)
      *error = std::string("cannot open a window: ") + kWindowModuleFile +
               " is no window module of this version";
    return nullptr;
  }
  return std::unique_ptr<Backend>(entry(CRV_BUILD_VERSION, &settings, title.c_str(), error));
}

}  // namespace crv
