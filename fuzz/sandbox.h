// What the targets that touch files share: a fresh temporary directory,
// removed afterwards, and a machine whose drive layer maps drives to
// directories inside it. One per input, so that no input sees what another
// left behind.
#pragma once

#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/headless.h"
#include "platform/pc/machine.h"

namespace crv::fuzz {

namespace fs = std::filesystem;

// A target reports a fault by aborting, with the reason on standard error.
[[noreturn]] inline void fault(const std::string& why) {
  std::fprintf(stderr, "fuzz fault: %s\n", why.c_str());
  std::abort();
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "crvfuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) fault("mkdtemp failed");
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

inline void putFile(const fs::path& p, std::string_view content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string getFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Every entry under a directory (links not followed) with its kind and, for
// files, its content; a link as the text it holds.
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string rel = p.lexically_relative(root).string();  // links not followed
    if (it->is_symlink())
      out[rel] = "link:" + fs::read_symlink(p, ec).string();
    else if (it->is_directory())
      out[rel] = "dir";
    else
      out[rel] = "file:" + getFile(p);
  }
  return out;
}

// A machine with a drive for each letter, over directories of a temporary
// directory; A: and B: are floppies. C: is current.
struct World {
  explicit World(const std::string& letters = "ACD") : backend(clock), m(backend, clock) {
    std::vector<Drive> list;
    for (char c : letters) {
      Drive d;
      d.letter = c;
      d.root = root(c);
      d.kind = (c == 'A' || c == 'B') ? DriveKind::Floppy : DriveKind::Fixed;
      d.linksInside = d.kind == DriveKind::Floppy;
      fs::create_directories(d.root);
      list.push_back(d);
    }
    dos = std::make_unique<Dos>(list, 2);
    m.dos = dos.get();
  }
  ~World() { m.dos = nullptr; }
  std::string root(char letter) const {
    return tmp.path + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  }

  TempDir tmp;
  ManualClock clock{{1992, 2, 4, 9, 30, 0}};
  HeadlessBackend backend;
  Machine m;
  std::unique_ptr<Dos> dos;
};

}  // namespace crv::fuzz
