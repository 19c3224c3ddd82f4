/*
 * Makes a directory with mkdtemp and deletes its tree on destruction, unless path_ stayed empty.
 */
#include "platform/dos/tempdir.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

namespace crv {

TempDir::TempDir(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace crv
