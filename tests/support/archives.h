// Archives for the tests, written with libarchive itself, so that a test
// can craft exactly the entries it needs (names with "..", links out).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace crv::test {

struct Item {
  enum Kind { File, Dir, Symlink, Hardlink };
  Item(std::string name, std::string data = "", Kind kind = File, std::string target = "")
      : name(std::move(name)), data(std::move(data)), kind(kind), target(std::move(target)) {}
  std::string name;
  std::string data;
  Kind kind;
  std::string target;
};

// An archive in the format "zip", "tar.gz",
// "tar.xz", "7z", "cpio"; options such as "zip:encryption=zipcrypt".
bool writeArchive(const std::filesystem::path& path, const std::string& format,
                  const std::vector<Item>& items, const char* options = nullptr,
                  const char* passphrase = nullptr);

}  // namespace crv::test
