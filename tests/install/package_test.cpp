// The Debian package as CPack makes it from the build's install rules: it
// holds every program of the product table in its place and every manual
// page, its dependencies are computed, and an installed shell's first run
// links the programs from where the package put them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "crv_version.h"
#include "platform/host/products.h"
#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/run.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, sep);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// One package for all tests of this file, made in a temporary directory.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "crv-package-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    dir_ = new fs::path(tmpl);
    test::RunOptions slow;
    slow.timeoutMs = 600000;
    test::RunResult r = test::runCaptured(
        {"cpack", "-G", "DEB", "--config", CRV_BUILD_DIR "/CPackConfig.cmake", "-B", tmpl}, slow);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& e : fs::directory_iterator(tmpl))
      if (e.path().extension() == ".deb") deb_ = new std::string(e.path());
    ASSERT_NE(deb_, nullptr) << "no .deb in " << tmpl;
  }
  static void TearDownTestSuite() {
    if (dir_) fs::remove_all(*dir_);
    delete dir_;
    delete deb_;
    dir_ = nullptr;
    deb_ = nullptr;
  }
  void SetUp() override {
    if (!deb_) GTEST_SKIP() << "the package was not made";
  }

  // The package's files: path (without the leading ".") -> mode text, and
  // for a symbolic link "-> target" after it.
  static std::map<std::string, std::string> files() {
    test::RunResult r = test::runCaptured({"dpkg-deb", "--contents", *deb_});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> list;
    for (const std::string& line : split(r.out, '\n')) {
      // mode owner size date time path [-> target]
      std::vector<std::string> cols = split(line, ' ');
      if (cols.size() < 6 || cols[0][0] == 'd') continue;
      list[cols[5].substr(1)] = cols.size() == 8 ? cols[0] + " -> " + cols[7] : cols[0];
    }
    return list;
  }
  static std::string field(const std::string& name) {
    test::RunResult r = test::runCaptured({"dpkg-deb", "--field", *deb_, name});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  static fs::path* dir_;
  static std::string* deb_;
};
fs::path* Package::dir_ = nullptr;
std::string* Package::deb_ = nullptr;

std::string installedPath(const OwnProgram& p) {
  return (p.kind == ProgramKind::Main ? "/usr/bin/" : "/usr/lib/corvelle/") + std::string(p.file);
}

TEST_F(Package, HoldsEveryProgramAndPageAndNothingElseRunnable) {
  const auto list = files();
  std::set<std::string> programs;
  for (const OwnProgram& p : ownPrograms()) {
    const std::string path = installedPath(p);
    programs.insert(path);
    ASSERT_TRUE(list.contains(path)) << path;
    // A program under another name (EDIT) is a link to one beside it.
    const std::string& mode = list.at(path);
    if (mode.starts_with("l")) {
      const std::string target = mode.substr(mode.find("-> ") + 3);
      EXPECT_NE(findOwnProgram(target), nullptr) << path << " " << mode;
      EXPECT_EQ(target.find('/'), std::string::npos) << path << " " << mode;
    } else {
      EXPECT_EQ(mode, "-rwxr-xr-x") << path;
    }
  }
  for (const auto& [path, mode] : list) {
    const bool runnable = path.starts_with("/usr/bin/") || path.starts_with("/usr/lib/corvelle/");
    EXPECT_TRUE(!runnable || programs.contains(path)) << path << " is not a program of the product";
  }

  const std::vector<std::string> pages = split(CRV_MAN_PAGES, ',');
  for (const char* page : {"crv10.1", "crvap.1", "crvai.1", "corvelle.ini.5",
                           "corvelle-companions.1", "corvelle-dos.1"})
    EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page;
  for (const std::string& page : pages) {
    const std::string path =
        "/usr/share/man/man" + page.substr(page.rfind('.') + 1) + "/" + page + ".gz";
    ASSERT_TRUE(list.contains(path)) << path;
    EXPECT_EQ(list.at(path), "-rw-r--r--") << path;
  }
  for (const char* file :
       {"/usr/share/doc/corvelle/copyright", "/usr/share/doc/corvelle/changelog.gz",
        "/usr/share/doc/corvelle/README.md", "/usr/share/applications/corvelle.desktop",
        "/usr/share/icons/hicolor/scalable/apps/corvelle.svg"})
    EXPECT_TRUE(list.contains(file)) << file;
}

TEST_F(Package, ControlFieldsAndComputedDependencies) {
  EXPECT_EQ(field("Package"), "corvelle\n");
  EXPECT_EQ(field("Version"), CRV_BUILD_VERSION "\n");
  // dpkg-shlibdeps names the libraries the programs link, with versions.
  const std::string depends = field("Depends");
  for (const char* lib : {"libc6 (>=", "libvterm0 (>=", "libinih1 (>=", "libsdl2-2.0-0 (>="})
    EXPECT_NE(depends.find(lib), std::string::npos) << depends;
  // The window's fonts are data, which no library brings; DOSBox, which runs
  // DOS programs, is no library either and never a hard dependency.
  EXPECT_EQ(field("Recommends"), "console-data, console-setup-linux, dosbox\n");
  EXPECT_EQ(depends.find("dosbox"), std::string::npos) << depends;
  EXPECT_EQ(field("Suggests"), "clamav-freshclam\n");
}

// Debian's package checker finds no error and no warning (the notes it
// gives at information level are listed in the README).
TEST_F(Package, LintianFindsNoErrorsOrWarnings) {
  test::RunResult r = test::runCaptured({"lintian", "--fail-on", "error,warning", *deb_});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string& line : split(r.out, '\n'))
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
}

// The package unpacked as a prefix: its shell's first run in an empty home
// makes the default drives and links each home program from its installed
// place, the companions from usr/lib/corvelle and not from usr/bin.
TEST_F(Package, InstalledShellLinksTheProgramsFromTheirPlaces) {
  const fs::path root = *dir_ / "root", home = *dir_ / "home";
  fs::create_directories(home);
  test::RunResult x = test::runCaptured({"dpkg-deb", "--extract", *deb_, root});
  ASSERT_EQ(x.status, 0) << x.err;
  {
    test::PtyProgram::Options o;
    o.env = {"HOME=" + home.string(),
             "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME=", "TZ=UTC"};
    test::PtyProgram shell((root / "usr/bin/crv10").string(), o);
    test::waitForDesktop(shell);
  }
  const fs::path crv310 = home / ".local/share/corvelle/c/CRV310";
  for (const OwnProgram& p : ownPrograms()) {
    if (!p.home) continue;
    std::string link = p.file;
    for (char& c : link) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SCOPED_TRACE(link);
    ASSERT_TRUE(fs::is_symlink(crv310 / (link + ".EXE")));
    EXPECT_EQ(fs::read_symlink(crv310 / (link + ".EXE")), root.string() + installedPath(p));
  }
}

}  // namespace
}  // namespace crv
