#include "platform/host/products.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace crv {
namespace {

namespace fs = std::filesystem;

// Where the programs of each kind are looked for: an install keeps the
// companions and DOS utilities in lib/corvelle beside bin, the build tree
// keeps everything in one directory.
TEST(OwnProgramDir, InstallTreeAndBuildTree) {
  std::string tmpl = (fs::temp_directory_path() / "crv-prefix-XXXXXX").string();
  ASSERT_TRUE(::mkdtemp(tmpl.data()));
  const fs::path prefix = tmpl;
  const std::string bin = (prefix / "bin").string();
  fs::create_directories(bin);

  for (ProgramKind kind : {ProgramKind::Main, ProgramKind::Companion, ProgramKind::DosUtility})
    EXPECT_EQ(ownProgramDir(kind, bin), bin) << "build tree";

  fs::create_directories(prefix / "lib/corvelle");
  const std::string lib = (prefix / "lib/corvelle").string();
  EXPECT_EQ(ownProgramDir(ProgramKind::Main, bin), bin);
  EXPECT_EQ(ownProgramDir(ProgramKind::Companion, bin), lib);
  EXPECT_EQ(ownProgramDir(ProgramKind::DosUtility, bin), lib);
  fs::remove_all(prefix);
}

TEST(OwnProgramPath, DosNamesOfTheMainPrograms) {
  // The build tree holds them beside this test program's directory's peers.
  for (const char* name : {"CRVAP", "crvap.exe", "CrvAp.COM"})
    EXPECT_TRUE(ownProgramPath(name).ends_with("/crvap")) << name;
  for (const char* name : {"CRVAPX", "CRVAP.BAT", "", ".EXE", "COMMAND"})
    EXPECT_EQ(ownProgramPath(name), "") << name;
}

}  // namespace
}  // namespace crv
