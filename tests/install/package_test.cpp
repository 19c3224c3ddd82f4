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

// The packages for all tests of this file, made in a temporary directory.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "crv-package-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    dir_ = new fs::path(tmpl);
    // Dated as `make deb` dates them, with the last commit's time.
    test::RunResult git =
        test::runCaptured({"git", "-C", CRV_SOURCE_DIR, "log", "-1", "--format=%ct"});
    epoch_ = new std::string(git.status == 0 && git.out.size() > 1
                                 ? git.out.substr(0, git.out.size() - 1)
                                 : "1700000000");
    debs_ = new std::map<std::string, std::string>(makePackages(tmpl));
    ASSERT_TRUE(debs_->contains("corvelle")) << "no corvelle_*.deb in " << tmpl;
  }
  // The packages of the build made into dir, with SOURCE_DATE_EPOCH:
  // package name -> .deb.
  static std::map<std::string, std::string> makePackages(const fs::path& dir) {
    test::RunOptions slow;
    slow.timeoutMs = 600000;
    slow.env = {"SOURCE_DATE_EPOCH=" + *epoch_};
    test::RunResult r = test::runCaptured(
        {"cpack", "-G", "DEB", "--config", CRV_BUILD_DIR "/CPackConfig.cmake", "-B", dir}, slow);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::map<std::string, std::string> debs;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".deb") {
        const std::string name = e.path().filename().string();
        debs[name.substr(0, name.find('_'))] = e.path();
      }
    return debs;
  }
  static void TearDownTestSuite() {
    if (dir_) fs::remove_all(*dir_);
    delete dir_;
    delete debs_;
    delete epoch_;
    dir_ = nullptr;
    debs_ = nullptr;
    epoch_ = nullptr;
  }
  void SetUp() override {
    if (!debs_ || !debs_->contains("corvelle")) GTEST_SKIP() << "the packages were not made";
  }

  static const std::string& deb(const std::string& package) {
    static const std::string none;
    auto it = debs_->find(package);
    EXPECT_NE(it, debs_->end()) << "no package " << package;
    return it == debs_->end() ? none : it->second;
  }

  // A package's files: path (without the leading ".") -> mode text, and
  // for a symbolic link "-> target" after it.
  static std::map<std::string, std::string> files(const std::string& package) {
    test::RunResult r = test::runCaptured({"dpkg-deb", "--contents", deb(package)});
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
  static std::string field(const std::string& package, const std::string& name) {
    test::RunResult r = test::runCaptured({"dpkg-deb", "--field", deb(package), name});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  // The packages unpacked into root.
  static void extract(const fs::path& root, std::initializer_list<const char*> packages) {
    for (const char* package : packages) {
      test::RunResult x = test::runCaptured({"dpkg-deb", "--extract", deb(package), root});
      ASSERT_EQ(x.status, 0) << x.err;
    }
  }

  static fs::path* dir_;
  static std::map<std::string, std::string>* debs_;
  static std::string* epoch_;
};
fs::path* Package::dir_ = nullptr;
std::map<std::string, std::string>* Package::debs_ = nullptr;
std::string* Package::epoch_ = nullptr;

constexpr const char* kPackages[] = {"corvelle", "corvelle-window", "corvelle-scan",
                                     "corvelle-print"};

std::string installedPath(const OwnProgram& p) {
  return (p.kind == ProgramKind::Main ? "/usr/bin/" : "/usr/lib/corvelle/") + std::string(p.file);
}

std::string packageOf(const OwnProgram& p) {
  return p.package ? p.package : "corvelle";
}

// Each program is in its package, the internal libraries and the window
// module beside one another in /usr/lib/corvelle/libs, and nothing else is
// runnable.
TEST_F(Package, HoldsEveryProgramAndPageAndNothingElseRunnable) {
  std::map<std::string, std::map<std::string, std::string>> lists;
  for (const char* package : kPackages) lists[package] = files(package);
  std::set<std::string> programs;
  for (const OwnProgram& p : ownPrograms()) {
    const std::string path = installedPath(p);
    programs.insert(path);
    const auto& list = lists[packageOf(p)];
    ASSERT_TRUE(list.contains(path)) << path << " in " << packageOf(p);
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
  for (const auto& [package, list] : lists)
    for (const auto& [path, mode] : list) {
      SCOPED_TRACE(package + ": " + path);
      if (path.starts_with("/usr/lib/corvelle/libs/")) {
        EXPECT_TRUE(path.ends_with(".so")) << "only shared libraries there";
        EXPECT_EQ(mode, "-rw-r--r--");
        continue;
      }
      const bool runnable = path.starts_with("/usr/bin/") || path.starts_with("/usr/lib/");
      EXPECT_TRUE(!runnable || programs.contains(path)) << "not a program of the product";
    }
  EXPECT_TRUE(lists["corvelle-window"].contains("/usr/lib/corvelle/libs/corvelle-window.so"));
  EXPECT_TRUE(lists["corvelle"].contains("/usr/lib/corvelle/libs/libcrvhost.so"));

  const auto& core = lists["corvelle"];
  const std::vector<std::string> pages = split(CRV_MAN_PAGES, ',');
  for (const char* page : {"crv10.1", "crvap.1", "crvai.1", "corvelle.ini.5",
                           "corvelle-companions.1", "corvelle-dos.1"})
    EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page;
  for (const std::string& page : pages) {
    const std::string path =
        "/usr/share/man/man" + page.substr(page.rfind('.') + 1) + "/" + page + ".gz";
    ASSERT_TRUE(core.contains(path)) << path;
    EXPECT_EQ(core.at(path), "-rw-r--r--") << path;
  }
  for (const char* file :
       {"/usr/share/doc/corvelle/copyright", "/usr/share/doc/corvelle/changelog.gz",
        "/usr/share/doc/corvelle/README.md.gz", "/usr/share/applications/corvelle.desktop",
        "/usr/share/icons/hicolor/scalable/apps/corvelle.svg"})
    EXPECT_TRUE(core.contains(file)) << file;
  for (const char* package : kPackages)
    for (const char* doc : {"copyright", "changelog.gz"})
      EXPECT_TRUE(lists[package].contains("/usr/share/doc/" + std::string(package) + "/" + doc))
          << package << " " << doc;
}

// The core depends on what the terminal desktop loads and on nothing of the
// window's, SCAN's or printing's; each of the others on its own libraries
// and on the core of the same build.
TEST_F(Package, ControlFieldsAndComputedDependencies) {
  EXPECT_EQ(field("corvelle", "Package"), "corvelle\n");
  EXPECT_EQ(field("corvelle", "Version"), CRV_BUILD_VERSION "\n");
  // dpkg-shlibdeps names the libraries the programs link, with versions.
  const std::string core = field("corvelle", "Depends");
  for (const char* lib : {"libc6 (>=", "libvterm0 (>=", "libinih1 (>=", "libarchive13 (>="})
    EXPECT_NE(core.find(lib), std::string::npos) << core;
  for (const char* lib : {"libsdl2", "libx11", "libwayland", "libclamav", "libcups"})
    EXPECT_EQ(core.find(lib), std::string::npos) << core;
  // Nothing that asks questions while it installs (the console's keyboard
  // set-up behind the console fonts).
  EXPECT_EQ(field("corvelle", "Recommends"), "\n");  // none
  // DOSBox, which runs DOS programs, needs a graphical session as the window
  // does: the window's package recommends it, and no package depends on it.
  EXPECT_EQ(field("corvelle-window", "Recommends"), "dosbox\n");
  for (const char* package : kPackages)
    EXPECT_EQ(field(package, "Depends").find("dosbox"), std::string::npos) << package;
  const std::string own = "corvelle (= " CRV_BUILD_VERSION ")";
  const std::map<std::string, std::string> libraries = {{"corvelle-window", "libsdl2-2.0-0 (>="},
                                                        {"corvelle-scan", "libclamav"},
                                                        {"corvelle-print", "libcups2 (>="}};
  for (const auto& [package, lib] : libraries) {
    const std::string depends = field(package, "Depends");
    EXPECT_NE(depends.find(own), std::string::npos) << package << ": " << depends;
    EXPECT_NE(depends.find(lib), std::string::npos) << package << ": " << depends;
  }
  // The window's font is console-data's; SCAN's signatures come from
  // Debian's updater.
  EXPECT_EQ(field("corvelle-window", "Suggests"), "console-data, console-setup-linux\n");
  EXPECT_EQ(field("corvelle-scan", "Suggests"), "clamav-freshclam\n");
  // The shared libraries keep the core small (a build instrumented with the
  // sanitizers is several times larger and no package anyone installs).
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(std::stoi(field("corvelle", "Installed-Size")), 8 * 1024);
#endif
}

// The docs for users: the README without the part for those who build
// from the source, compressed as Debian compresses docs over 4 KB; the
// copyright in Debian's machine-readable format, with the licence.
TEST_F(Package, DocsAreTheUsersAndTheLicence) {
  const fs::path root = *dir_ / "docs";
  extract(root, {"corvelle"});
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

// Made again elsewhere from the same build, each package is the same bytes,
// and every file in them bears the commit's time.
TEST_F(Package, TheSameCommitMakesTheSamePackage) {
  const fs::path again = *dir_ / "again";
  fs::create_directories(again);
  const std::map<std::string, std::string> second = makePackages(again);
  ASSERT_EQ(second.size(), debs_->size());
  for (const auto& [package, path] : *debs_) {
    ASSERT_TRUE(second.contains(package)) << package;
    EXPECT_EQ(test::runCaptured({"cmp", path, second.at(package)}).status, 0) << package;
  }
  test::RunResult date = test::runCaptured({"date", "-u", "-d", "@" + *epoch_, "+%Y-%m-%d %H:%M"});
  ASSERT_EQ(date.status, 0);
  test::RunOptions utc;
  utc.env = {"TZ=UTC"};
  for (const char* package : kPackages) {
    test::RunResult list = test::runCaptured({"dpkg-deb", "--contents", deb(package)}, utc);
    ASSERT_EQ(list.status, 0) << list.err;
    for (const std::string& line : split(list.out, '\n')) {
      const std::vector<std::string> cols = split(line, ' ');
      ASSERT_GE(cols.size(), 6u) << line;
      EXPECT_EQ(cols[3] + " " + cols[4] + "\n", date.out) << package << ": " << line;
    }
  }
}

// Debian's package checker finds no error and no warning (the notes it
// gives at information level are listed in the README).
TEST_F(Package, LintianFindsNoErrorsOrWarnings) {
  std::vector<std::string> command = {"lintian", "--pedantic", "--fail-on", "error,warning"};
  for (const char* package : kPackages) command.push_back(deb(package));
  test::RunResult r = test::runCaptured(command);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string& line : split(r.out, '\n'))
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
}

// The core unpacked as a prefix: its shell's first run in an empty home
// makes the default drives and links each home program of the core from its
// installed place, the companions from usr/lib/corvelle and not from
// usr/bin; the programs of the other packages are not there to link.
TEST_F(Package, InstalledShellLinksTheProgramsFromTheirPlaces) {
  const fs::path root = *dir_ / "root", home = *dir_ / "home";
  fs::create_directories(home);
  ASSERT_NO_FATAL_FAILURE(extract(root, {"corvelle"}));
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
    if (p.package) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(crv310 / (link + ".EXE"))));
      continue;
    }
    ASSERT_TRUE(fs::is_symlink(crv310 / (link + ".EXE")));
    EXPECT_EQ(fs::read_symlink(crv310 / (link + ".EXE")), root.string() + installedPath(p));
  }
}

// The core without the window's package: a window asked for says which
// package to install, on a display or not. With the package, a program
// without a display says so, as in the build tree.
TEST_F(Package, AWindowWithoutItsPackageNamesThePackage) {
  const fs::path core = *dir_ / "core", both = *dir_ / "both", home = *dir_ / "home-window";
  fs::create_directories(home);
  ASSERT_NO_FATAL_FAILURE(extract(core, {"corvelle"}));
  ASSERT_NO_FATAL_FAILURE(extract(both, {"corvelle", "corvelle-window"}));
  test::RunOptions o;
  o.env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME="};
  o.unset = {"WAYLAND_DISPLAY", "CORVELLE_DISPLAY"};
  for (const char* display : {"", ":99"}) {
    o.env.push_back(std::string("DISPLAY=") + display);
    test::RunResult r = test::runCaptured({(core / "usr/bin/crvap").string(), "--window"}, o);
    EXPECT_EQ(r.status, 1) << display;
    EXPECT_EQ(r.err, "crvap: cannot open a window: install the package corvelle-window\n")
        << display;
    o.env.pop_back();
  }
  o.env.push_back("DISPLAY=");
  test::RunResult r = test::runCaptured({(both / "usr/bin/crvap").string(), "--window"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "crvap: cannot open a window: no graphical display (DISPLAY or WAYLAND_DISPLAY)\n");
}

}  // namespace
}  // namespace crv
