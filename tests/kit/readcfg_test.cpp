#include <gtest/gtest.h>

#include "kit/miscops.h"
#include "platform/pc/errors.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(ReadCfg, TheWholeFirstLine) {
  struct Case {
    const char* host;
    std::string content;
    std::string drive;
  } cases[] = {
      {"CRV.CFG", "C\r\n", "C"},
      {"crv.cfg", "D\r\nE\r\n", "D"},  // any case on the host; further lines ignored
      {"CRV.CFG", "D:\r\n", "D:"},     // taken as written
      {"CRV.CFG", "H", "H"},           // no line end
      {"CRV.CFG", " x y \n", " x y "},
      {"CRV.CFG", "\r\n", ""},
      {"CRV.CFG", "E\x1A\r\n", "E"},  // a text file ends at Ctrl+Z
      {"CRV.CFG", std::string(300, 'L') + "\r\n", std::string(300, 'L')},  // longer than a read
  };
  for (auto& c : cases) {
    test::TestMachine t;
    test::TestDrives drives(t, "CD");
    drives.put('C', c.host, c.content);
    std::string drive = "unchanged";
    READCFG(drive);
    EXPECT_EQ(drive, c.drive) << c.content.substr(0, 10);
  }
}

TEST(ReadCfg, MissingOrEmptyFileEndsWithAnErrorReport) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  std::string drive;
  try {
    READCFG(drive);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  drives.put('C', "CRV.CFG", "");
  try {
    READCFG(drive);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Input past end of file");
  }
  // Reading does not depend on the current drive.
  drives.put('C', "CRV.CFG", "C\r\n");
  drives.dos->selectDrive(3);
  READCFG(drive);
  EXPECT_EQ(drive, "C");
}

}  // namespace
}  // namespace crv
