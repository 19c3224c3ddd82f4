// The Makefile's set-up: installing, removing and packaging never install
// Debian packages; they name the build's missing ones and stop, while
// `make deps` (what `make run` starts with) does install them. apt-get and
// sudo are on the PATH as recorders of their calls.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

class MakeTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "crv-make-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    dir = tmpl;
    // The Makefile alone in a directory of its own: should a target get as
    // far as building, it finds no source there rather than reconfiguring
    // the checkout's build.
    fs::copy_file(CRV_SOURCE_DIR "/Makefile", dir / "Makefile");
    fs::create_directories(dir / "bin");
    for (const char* tool : {"apt-get", "sudo"}) {
      const fs::path script = dir / "bin" / tool;
      std::ofstream(script) << "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '"
                            << (dir / "calls").string() << "'\nexit 1\n";
      fs::permissions(script, fs::perms::owner_all);
    }
  }
  void TearDown() override { fs::remove_all(dir); }

  test::RunResult make(const std::string& target) {
    test::RunOptions o;
    o.dir = dir.string();
    o.env = {"PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")};
    return test::runCaptured(
        {"make", "--no-print-directory", target, "PREFIX=" + (dir / "prefix").string(),
         "BUILD_PACKAGES=dpkg corvelle-no-such-package",
         "RUN_PACKAGES=", "TEST_PACKAGES=corvelle-no-such-test-package"},
        o);
  }
  std::string calls() {
    std::ifstream in(dir / "calls");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
};

TEST_F(MakeTargets, InstallUninstallAndDebNameWhatIsMissingAndInstallNothing) {
  for (const char* target : {"install", "uninstall", "deb", "build"}) {
    SCOPED_TRACE(target);
    test::RunResult r = make(target);
    EXPECT_NE(r.status, 0);
    // The missing package, and not the installed one beside it.
    EXPECT_NE(r.err.find("Missing Debian packages to build Corvelle: corvelle-no-such-package\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(calls(), "");
    EXPECT_FALSE(fs::exists(dir / "prefix"));
    EXPECT_FALSE(fs::exists(dir / "build"));
  }
}

// What `make run` and `make test` begin with installs through apt-get: the
// build's needs, and for the tests theirs as well.
TEST_F(MakeTargets, DepsAndTestDepsInstallWhatIsMissing) {
  const std::string viaSudo = ::geteuid() == 0 ? "" : "sudo ";
  const struct {
    const char* target;
    std::string installs;
  } cases[] = {
      {"deps", " corvelle-no-such-package"},
      {"test-deps", " corvelle-no-such-package corvelle-no-such-test-package"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    fs::remove(dir / "calls");
    test::RunResult r = make(c.target);
    EXPECT_NE(r.status, 0);  // the recorder fails the update
    EXPECT_NE(r.out.find(std::string("Installing:") + c.installs + "\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(calls(), viaSudo + "apt-get update\n");
  }
}

}  // namespace
}  // namespace crv
