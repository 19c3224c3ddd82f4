// The interpreter finds our DOS's utilities before a host program of the
// same name on the PATH (a dump package's `restore` must never be what
// Restore Drive runs).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/host/products.h"
#include "platform/prompt/command.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

TEST(UtilityLookup, OursComeBeforeTheHostsPath) {
  test::TestMachine t;
  test::TestDrives d(t, "ACD");
  // A host program of each name that leaves a mark when it runs.
  const fs::path hostBin = fs::path(d.base) / "hostbin";
  fs::create_directories(hostBin);
  for (const char* name : {"backup", "restore", "chkdsk", "diskcopy", "scan"}) {
    const fs::path prog = hostBin / name;
    std::ofstream(prog) << "#!/bin/sh\ntouch " << (fs::path(d.base) / "HOST-RAN").string() << "\n";
    fs::permissions(prog, fs::perms::owner_all);
    EXPECT_EQ(ownProgramPath(name), std::string(CRV_BIN_DIR) + "/" + name) << name;
    EXPECT_EQ(ownProgramPath(std::string(name) + ".EXE"), std::string(CRV_BIN_DIR) + "/" + name);
  }
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  ::setenv("PATH", (hostBin.string() + ":" + oldPath).c_str(), 1);
  ::setenv("CORVELLE_DRIVES",
           ("C=" + d.root('C') + ";D=" + d.root('D') + ";A=" + d.root('A') + ":floppy").c_str(), 1);
  t.m.console.locate(1, 1);
  runCommand("BACKUP c:\\ a: /x");
  runCommand("chkdsk /x");
  ::setenv("PATH", oldPath.c_str(), 1);
  ::unsetenv("CORVELLE_DRIVES");
  EXPECT_FALSE(fs::exists(fs::path(d.base) / "HOST-RAN")) << t.dump();
  EXPECT_EQ(t.text(1, 1, 17), "Invalid parameter") << t.dump();
  EXPECT_EQ(t.text(2, 1, 17), "Invalid parameter") << t.dump();
}

}  // namespace
}  // namespace crv
