// A private temporary directory of the host (under $TMPDIR or /tmp), removed
// with everything in it when the object goes.
#pragma once

#include <string>

namespace crv {

class TempDir {
 public:
  // prefix: the start of the directory's name ("crvav").
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // "" when it could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace crv
