// The drive layer's own fixture: a machine with drives over temporary
// directories, and what the tests do through the layer again and again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv::test {

class DosTest : public ::testing::Test {
 protected:
  test::TestMachine t;
  test::TestDrives drives{t};
  Dos& dos = *drives.dos;

  // Every name a find of spec lists, in order.
  std::vector<std::string> names(const std::string& spec, uint8_t mask = 0x37) {
    std::vector<std::string> out;
    std::string rec;
    for (int rc = dos.findFirst(spec, mask, rec); rc == doserr::kOk; rc = dos.findNext(rec))
      out.push_back(rec.c_str() + 30);
    return out;
  }
  std::string readAll(const std::string& path) {
    int h = 0;
    if (dos.open(path, openmode::kRead, h) != doserr::kOk) return "<no open>";
    std::string s;
    char buf[700];
    size_t got = 0;
    while (dos.read(h, buf, sizeof buf, got) == doserr::kOk && got > 0) s.append(buf, got);
    dos.close(h);
    return s;
  }
  int writeFile(const std::string& path, const std::string& content) {
    int h = 0;
    int rc = dos.create(path, 0, h);
    if (rc) return rc;
    size_t done = 0;
    rc = dos.write(h, content.data(), content.size(), done);
    int rc2 = dos.close(h);
    return rc ? rc : rc2;
  }
};

// The alias a file is listed under in a directory, found by searching.
inline std::string listedAs(Dos& dos, const std::string& dir, const std::string& hostName) {
  std::string path;
  if (dos.entryNamed(dir, hostName, path) != doserr::kOk) return "";
  return path.substr(path.rfind('\\') + 1);
}

}  // namespace crv::test
