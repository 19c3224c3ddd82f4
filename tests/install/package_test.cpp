// The Debian package as CPack makes it from the build's install rules: it
// holds every program of the product table in its place and every manual
// page, its dependencies are computed, and an installed shell's first run
// links the programs from where the package put them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // Dated as `make deb` dates it, with the last commit's time.
    test::RunResult git =
        test::runCaptured({"git", "-C", CRV_SOURCE_DIR, "log", "-1", "--format=%ct"});
    epoch_ = new std::string(git.status == 0 && git.out.size() > 1
                                 ? git.out.substr(0, git.out.size() - 1)
                                 : "1700000000");
    deb_ = new std::string(makePackage(tmpl));
  }
  // A package of the build made into dir, with SOURCE_DATE_EPOCH; its path.
  static std::string makePackage(const fs::path& dir) {
    test::RunOptions slow;
    slow.timeoutMs = 600000;
    slow.env = {"SOURCE_DATE_EPOCH=" + *epoch_};
    test::RunResult r = test::runCaptured(
        {"cpack", "-G", "DEB", "--config", CRV_BUILD_DIR "/CPackConfig.cmake", "-B", dir}, slow);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".deb") return e.path();
    ADD_FAILURE() << "no .deb in " << dir;
    return "";
  }
  static void TearDownTestSuite() {
    if (dir_) fs::remove_all(*dir_);
    delete dir_;
    delete deb_;
    delete epoch_;
    dir_ = nullptr;
    deb_ = nullptr;
    epoch_ = nullptr;
  }
  void SetUp() override {
    if (!deb_ || deb_->empty()) GTEST_SKIP() << "the package was not made";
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
  static std::string* epoch_;
};
fs::path* Package::dir_ = nullptr;
std::string* Package::deb_ = nullptr;
std::string* Package::epoch_ = nullptr;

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
        "/usr/share/doc/corvelle/README.md.gz", "/usr/share/applications/corvelle.desktop",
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

// The docs for users: the README without the part for those who build
// from the source, compressed as Debian compresses docs over 4 KB; the
// copyright in Debian's machine-readable format, with the licence.
TEST_F(Package, DocsAreTheUsersAndTheLicence) {
  const fs::path root = *dir_ / "docs";
  ASSERT_EQ(test::runCaptured({"dpkg-deb", "--extract", *deb_, root}).status, 0);
  const fs::path doc = root / "usr/share/doc/corvelle";
  test::RunResult readme = test::runCaptured({"gzip", "-dc", doc / "README.md.gz"});
  ASSERT_EQ(readme.status, 0) << readme.err;
  EXPECT_TRUE(readme.out.starts_with("# Corvelle 3.10\n")) << readme.out.substr(0, 200);
  for (const char* part :
       {"## Starting it", "## Keys", "## Drives and settings", "## Where the files go"})
    EXPECT_NE(readme.out.find(part), std::string::npos) << part;
  for (const char* dev : {"make run", "make test", "HACKING.md", "<!--", "build/bin"})
    EXPECT_EQ(readme.out.find(dev), std::string::npos) << dev;
  std::ifstream in(doc / "copyright");
  const std::string copyright(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(copyright.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  EXPECT_NE(
      copyright.find("\nFiles: *\nCopyright: 2026 the Corvelle developers\nLicense: GPL-2+\n"),
      std::string::npos)
      << copyright;
  EXPECT_NE(copyright.find("/usr/share/common-licenses/GPL-2"), std::string::npos);
}

// Made again elsewhere from the same build, the package is the same bytes,
// and every file in it bears the commit's time.
TEST_F(Package, TheSameCommitMakesTheSamePackage) {
  const fs::path again = *dir_ / "again";
  fs::create_directories(again);
  const std::string second = makePackage(again);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(test::runCaptured({"cmp", *deb_, second}).status, 0);
  test::RunResult date = test::runCaptured({"date", "-u", "-d", "@" + *epoch_, "+%Y-%m-%d %H:%M"});
  ASSERT_EQ(date.status, 0);
  test::RunOptions utc;
  utc.env = {"TZ=UTC"};
  test::RunResult list = test::runCaptured({"dpkg-deb", "--contents", *deb_}, utc);
  ASSERT_EQ(list.status, 0) << list.err;
  for (const std::string& line : split(list.out, '\n')) {
    const std::vector<std::string> cols = split(line, ' ');
    ASSERT_GE(cols.size(), 6u) << line;
    EXPECT_EQ(cols[3] + " " + cols[4] + "\n", date.out) << line;
  }
}

// Debian's package checker finds no error and no warning (the notes it
// gives at information level are listed in HACKING.md).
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
