// The archive viewer's reading: lists of ZIP and compressed TAR archives,
// extraction that refuses crafted names and links (zip-slip, symlink
// escapes), asks before replacing, leaves nothing half written, and the
// messages for damaged or protected archives.
#include "companions/archive/arcread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "companions/archive/crvav.h"
#include "tests/support/archives.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::Item;
using test::writeArchive;

// Gives each test a directory of its own. Archives lie in base and extraction goes to base/out, so
// a name that climbs one level too far lands in base, where tree() shows it.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test programs that run side by side out of each
    // other's files.
    base = fs::temp_directory_path() /
           ("crvav-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that died before TearDown may have left a directory of the same name.
    fs::remove_all(base);
    fs::create_directories(base / "out");
  }
  // remove_all deletes symbolic links themselves and does not follow them, so the links some tests
  // make are no danger to what they point at.
  void TearDown() override { fs::remove_all(base); }
  // A missing file reads as an empty string, so compare with content that is not empty or check
  // separately that the file exists.
  std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Every path under the test's directory, relative to it.
  std::vector<std::string> tree() {
    std::vector<std::string> out;
    // The iterator lists a link to a directory but does not go into it. Its order is unspecified,
    // hence the sort before lists are compared.
    for (const auto& e : fs::recursive_directory_iterator(base))
      out.push_back(fs::relative(e.path(), base).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // An empty chosen list means all entries. The answer is given to whatever question about
  // replacing comes up, and the default No keeps files that are already there.
  ExtractReport extract(const fs::path& arc, std::vector<size_t> chosen = {},
                        Overwrite answer = Overwrite::No) {
    return extractArchive(
        arc, chosen, base / "out", [&](const std::string&) { return answer; },
        [](size_t, size_t) { return true; });
  }
  fs::path base;
};

TEST_F(ArchiveTest, ListsZipAndCompressedTarWithSizesAndPackedSizes) {
  // 20,000 equal letters deflate to almost nothing, which lets the ZIP check demand a packed size
  // under 1000.
  const std::string text(20000, 'a');
  std::vector<Item> items = {{"docs/", "", Item::Dir}, {"docs/a.txt", text}, {"b.bin", "xyz"}};
  for (const char* format : {"zip", "tar.gz", "tar.xz", "7z", "cpio"}) {
    fs::path arc = base / (std::string("t.") + format);
    ASSERT_TRUE(writeArchive(arc, format, items)) << format;
    ArchiveListing l;
    std::string error;
    ASSERT_TRUE(listArchive(arc, l, error)) << format << ": " << error;
    ASSERT_EQ(l.entries.size(), 3u) << format;
    // 7-Zip keeps its own order; look the entries up by name.
    auto named = [&](const std::string& n) {
      // A directory may be listed with or without its closing slash, so "docs" finds "docs/" as
      // well.
      for (const ArchiveEntry& x : l.entries)
        if (x.path == n || x.path == n + "/") return x;
      // Reports the missing name and hands back an empty entry, so the remaining checks for this
      // format still run.
      ADD_FAILURE() << format << ": no " << n;
      return ArchiveEntry{};
    };
    EXPECT_EQ(named("docs/a.txt").size, 20000) << format;
    EXPECT_TRUE(named("docs").dir) << format;
    // A fixed moment in March 1992, which cannot be mistaken for the time of the test run.
    EXPECT_EQ(named("b.bin").mtime, 700000000) << format;
    EXPECT_EQ(l.fileSize, fs::file_size(arc));
    // ZIP compresses each entry separately, so an entry has a packed size of its own.
    if (std::string(format) == "zip") {
      EXPECT_FALSE(l.solid);
      EXPECT_GT(named("docs/a.txt").packed, 0);
      EXPECT_LT(named("docs/a.txt").packed, 1000);  // deflated from 20,000 a's
    }
    // A compressed TAR is one stream over all its entries. No single entry has a packed size,
    // which is shown as -1.
    if (std::string(format).rfind("tar.", 0) == 0) {
      EXPECT_TRUE(l.solid) << format;
      EXPECT_EQ(named("docs/a.txt").packed, -1) << format;
    }
  }
}

// A ZIP listed from its central directory shows what libarchive's reading
// of the whole file shows: names (UTF-8 ones too), sizes, packed sizes,
// times, modes, directories and the format's name, whichever program wrote
// it (libarchive as a stream, Info-ZIP's zip, Python's zipfile, ZIP64).
TEST_F(ArchiveTest, ZipListFromTheCentralDirectoryMatchesTheWholeReading) {
  // The tree brings together what the two readings might treat differently: a name with a space,
  // nested directories, an empty file, an unusual mode and an old date.
  const fs::path src = base / "src";
  fs::create_directories(src / "sub dir" / "tief");
  std::ofstream(src / "a.txt") << std::string(20000, 'a');
  std::ofstream(src / "sub dir" / "hallo.txt") << "hallo";
  std::ofstream(src / "sub dir" / "tief" / "empty");
  fs::permissions(src / "a.txt", fs::perms(0640));
  // 5000 hours are about 208 days, so a reader that fell back on the present time would be
  // noticed.
  fs::last_write_time(src / "a.txt", fs::file_time_type::clock::now() - std::chrono::hours(5000));
  std::vector<fs::path> zips;
  zips.push_back(base / "libarchive.zip");
  ASSERT_TRUE(writeArchive(
      zips.back(), "zip",
      {{"docs/", "", Item::Dir}, {"docs/a.txt", std::string(20000, 'a')}, {"b.bin", "xyz"}}));
  auto run = [](const std::string& command) { return std::system(command.c_str()) == 0; };
  const std::string q = "'" + src.string() + "'";
  // Archives from outside programs are added only where the program is installed. The one written
  // by libarchive is compared in any case.
  if (run("command -v zip >/dev/null")) {
    zips.push_back(base / "infozip.zip");
    // zip runs inside src so that the stored names are relative, and the archive is written
    // outside the tree being packed.
    EXPECT_TRUE(run("cd " + q + " && zip -qr '" + zips.back().string() + "' ."));
    zips.push_back(base / "stored.zip");
    // -0 stores without compressing and -X leaves out the extra file attributes, so the times have
    // to come from the plain DOS date and time fields.
    EXPECT_TRUE(run("cd " + q + " && zip -qr0 -X '" + zips.back().string() + "' ."));
  }
  if (run("command -v python3 >/dev/null")) {
    zips.push_back(base / "python.zip");
    zips.push_back(base / "zip64.zip");
    const std::string py =
        "import zipfile,sys\n"
        "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
        "  z.write(sys.argv[3],'a.txt'); z.writestr('d/','');\n"
        "  z.writestr('d/\\u00e9t\\u00e9.txt','x'*3000); z.writestr('empty','')\n"
        "with zipfile.ZipFile(sys.argv[2],'w',zipfile.ZIP_STORED,allowZip64=True) as z:\n"
        "  for i in range(3):\n"
        "    with z.open('big%d.dat'%i,'w',force_zip64=True) as f: f.write(b'y'*100)\n";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(base / "make.py") << py;
    // The script's arguments follow the two push_back calls above: python.zip is last but one,
    // zip64.zip is last, and a.txt is the third.
    EXPECT_TRUE(run("python3 '" + (base / "make.py").string() + "' '" +
                    zips[zips.size() - 2].string() + "' '" + zips.back().string() + "' '" +
                    (src / "a.txt").string() + "'"));
  }
  for (const fs::path& zip : zips) {
    SCOPED_TRACE(zip.filename().string());
    ArchiveListing fast, whole;
    std::string error;
    // The two readers are called directly here instead of through listArchive, so the test fills
    // in the file size itself.
    fast.fileSize = whole.fileSize = fs::file_size(zip);
    // False means that the central directory could not be used. That counts as a failure here,
    // since there would be no fast list to compare.
    if (!listZipDirectory(zip, fast)) {
      ADD_FAILURE() << "read the slow way";
      continue;
    }
    // Names stored as UTF-8 come through libarchive only in such a locale.
    const std::string was = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_TRUE(listArchiveWhole(zip, whole, error)) << error;
    // The old name was copied into a string because a later setlocale may overwrite the text it
    // returned. The locale belongs to the whole process, so it must be put back; an ASSERT between
    // the two calls could return before that happened.
    std::setlocale(LC_CTYPE, was.c_str());
    EXPECT_EQ(fast.format, whole.format);
    EXPECT_EQ(fast.solid, whole.solid);
    EXPECT_EQ(fast.fileSize, whole.fileSize);
    // The loop indexes both lists by one count, so the test must stop here if they differ. Entries
    // are compared by position, which means their order has to agree too.
    ASSERT_EQ(fast.entries.size(), whole.entries.size());
    for (size_t i = 0; i < fast.entries.size(); ++i) {
      const ArchiveEntry &a = fast.entries[i], &b = whole.entries[i];
      SCOPED_TRACE(b.path);
      EXPECT_EQ(a.path, b.path);
      EXPECT_EQ(a.size, b.size);
      EXPECT_EQ(a.packed, b.packed);
      EXPECT_EQ(a.mtime, b.mtime);
      EXPECT_EQ(a.dir, b.dir);
      EXPECT_EQ(a.symlink, b.symlink);
      EXPECT_EQ(a.encrypted, b.encrypted);
      EXPECT_EQ(a.mode, b.mode);
    }
  }
}

TEST_F(ArchiveTest, EntryRowsShowSizesRatioAndMarks) {
  ArchiveEntry e;
  e.path = "a/very/long/directory/name/of/the/file.txt";
  e.size = 20000;
  e.packed = 5000;
  e.mtime = 0;
  std::string row = entryRow(e, true);
  // The row keeps its width of 78 although the path alone has 42 characters, because the name is
  // shortened from the front.
  EXPECT_EQ(row.size(), 78u);
  EXPECT_EQ(row.substr(0, 2), "\xFB ");  // tagged
  EXPECT_EQ(row.substr(2, 3), "...");    // the name's end is kept
  EXPECT_NE(row.find("20,000"), std::string::npos) << row;
  // The percentage is the space saved: 5,000 of 20,000 bytes is a quarter, so 75% is shown.
  EXPECT_NE(row.find("5,000   75%"), std::string::npos) << row;
  e.encrypted = true;
  // The first column is for the tag and the second for encryption, so an untagged, encrypted entry
  // starts with a blank and a star.
  EXPECT_EQ(entryRow(e, false).substr(0, 2), " *");
}

TEST(ArchiveSafety, NamesAndLinksThatLeadOut) {
  struct Case {
    std::string path;
    Item::Kind kind;
    std::string target;
    bool safe;
  };
  // A symbolic link's target is followed from the directory that holds the link. From dir/link,
  // "../a.txt" is a.txt at the top and stays inside, while "../../a.txt" climbs above it.
  // Backslashes separate names just as slashes do. For "s/" the link sits at the top, so ".."
  // leads out; taking "s" for a directory would wrongly let it pass.
  const Case cases[] = {
      {"a.txt", Item::File, "", true},
      {"dir/sub/a.txt", Item::File, "", true},
      {"./a.txt", Item::File, "", true},
      {"a..b.txt", Item::File, "", true},
      {"../evil.txt", Item::File, "", false},
      {"dir/../../evil.txt", Item::File, "", false},
      {"dir\\..\\..\\evil.txt", Item::File, "", false},
      {"/etc/passwd", Item::File, "", false},
      {"\\evil.txt", Item::File, "", false},
      {"C:\\evil.txt", Item::File, "", false},
      {"", Item::File, "", false},
      {"link", Item::Symlink, "a.txt", true},
      {"dir/link", Item::Symlink, "../a.txt", true},
      {"dir/link", Item::Symlink, "../../a.txt", false},
      {"link", Item::Symlink, "../outside", false},
      {"link", Item::Symlink, "/etc", false},
      {"link", Item::Symlink, "dir/../../x", false},
      // A trailing slash or "." names the link itself, not a place inside it.
      {"s/", Item::Symlink, "..", false},
      {"dir/./link/.", Item::Symlink, "../x", true},
      {"dir/./link/.", Item::Symlink, "../../x", false},
      {"hard", Item::Hardlink, "dir/a.txt", true},
      {"hard", Item::Hardlink, "../a.txt", false},
      {"hard", Item::Hardlink, "/etc/passwd", false},
  };
  for (const Case& c : cases) {
    ArchiveEntry e;
    e.path = c.path;
    e.symlink = c.kind == Item::Symlink;
    e.hardlink = c.kind == Item::Hardlink;
    e.linkTarget = c.target;
    // unsafeReason gives an empty text for an entry that may be extracted, and otherwise the
    // reason for refusing it.
    EXPECT_EQ(unsafeReason(e).empty(), c.safe) << c.path << " -> " << c.target;
  }
}

TEST_F(ArchiveTest, ZipSlipArchiveWritesOnlyInsideTheDirectory) {
  fs::path arc = base / "slip.zip";
  ASSERT_TRUE(writeArchive(arc, "zip",
                           {{"good.txt", "fine"},
                            {"../evil.txt", "escaped"},
                            {"sub/../../evil2.txt", "escaped"},
                            {"/tmp/crvav-abs-evil.txt", "escaped"},
                            {"sub/ok.txt", "fine too"}}));
  ExtractReport rep = extract(arc);
  EXPECT_EQ(rep.extracted, 2u);
  EXPECT_EQ(rep.refused, 3u);
  // One line for each refused entry and none for the two that were extracted.
  ASSERT_EQ(rep.lines.size(), 3u);
  EXPECT_NE(rep.lines[0].find("../evil.txt: refused"), std::string::npos) << rep.lines[0];
  // Starting from out, "../evil.txt" and "sub/../../evil2.txt" would both land in base, so this
  // full list rules them out. The absolute name would land elsewhere and has its own check.
  EXPECT_EQ(tree(), (std::vector<std::string>{"out", "out/good.txt", "out/sub", "out/sub/ok.txt",
                                              "slip.zip"}));
  EXPECT_FALSE(fs::exists("/tmp/crvav-abs-evil.txt"));
  EXPECT_EQ(read(base / "out/sub/ok.txt"), "fine too");
}

TEST_F(ArchiveTest, SymlinkEscapesAreRefused) {
  // A link out, then a file written "through" it; and a link planted in the
  // destination beforehand.
  fs::create_directories(base / "outside");
  // This link is in place before the extraction starts, so looking only at the archive's own
  // entries would not reveal it. The path on disk has to be examined too.
  fs::create_symlink(base / "outside", base / "out" / "planted");
  fs::path arc = base / "links.tar.gz";
  ASSERT_TRUE(writeArchive(arc, "tar.gz",
                           {{"up", "", Item::Symlink, "../outside"},
                            {"abs", "", Item::Symlink, (base / "outside").string()},
                            {"up/x.txt", "through the link"},
                            {"planted/y.txt", "through the planted link"},
                            {"inside", "", Item::Symlink, "data.txt"},
                            {"data.txt", "data"}}));
  ExtractReport rep = extract(arc);
  EXPECT_TRUE(fs::is_empty(base / "outside")) << "nothing reached outside";
  EXPECT_EQ(rep.refused, 3u);  // up, abs, planted/y.txt
  // The link comes before data.txt in the archive, so its target did not exist when it was made;
  // that is no ground for refusing it.
  EXPECT_TRUE(fs::is_symlink(base / "out/inside"));
  EXPECT_EQ(fs::read_symlink(base / "out/inside"), "data.txt");
  // up/x.txt lands in a real directory "up", since the link was refused.
  EXPECT_EQ(read(base / "out/up/x.txt"), "through the link");
  EXPECT_FALSE(fs::is_symlink(base / "out/up"));
}

TEST_F(ArchiveTest, ChosenEntriesAndTheOverwriteQuestion) {
  fs::path arc = base / "t.zip";
  ASSERT_TRUE(
      writeArchive(arc, "zip", {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}}));
  // Entries are chosen by their position in the archive, counted from 0: a.txt and c.txt.
  ExtractReport rep = extract(arc, {0, 2});
  EXPECT_EQ(rep.extracted, 2u);
  EXPECT_FALSE(fs::exists(base / "out/b.txt"));
  { std::ofstream(base / "out/a.txt") << "mine"; }
  rep = extract(arc, {0}, Overwrite::No);
  EXPECT_EQ(rep.skipped, 1u);
  EXPECT_EQ(read(base / "out/a.txt"), "mine");
  rep = extract(arc, {0}, Overwrite::Yes);
  EXPECT_EQ(rep.extracted, 1u);
  EXPECT_EQ(read(base / "out/a.txt"), "new a");
  // All entries are asked for and a.txt already exists, so its question comes first. Stop ends the
  // whole run there: b.txt, which is not in out and would need no question, is not written either.
  rep = extract(arc, {}, Overwrite::Stop);
  EXPECT_TRUE(rep.stopped);
  EXPECT_EQ(rep.extracted, 0u);
  // The file's stamp is the archive's.
  auto stamp = std::chrono::file_clock::to_sys(fs::last_write_time(base / "out/c.txt"));
  // The file clock may count in finer steps than the system clock, so the time is cast before
  // to_time_t will take it.
  EXPECT_EQ(std::chrono::system_clock::to_time_t(
                std::chrono::time_point_cast<std::chrono::system_clock::duration>(stamp)),
            700000000);
}

TEST_F(ArchiveTest, DamagedArchivesSayWhyAndLeaveNoPartialFile) {
  fs::path good = base / "t.tar.gz";
  std::string big;
  // The varied digits, nearly a megabyte of them, do not compress away, so half of the archive's
  // length falls well inside big.txt. The largest product, 199999 * 7919, is about 1.58 billion
  // and still fits an int.
  for (int i = 0; i < 200000; ++i) big += std::to_string(i * 7919 % 100003);
  ASSERT_TRUE(writeArchive(good, "tar.gz", {{"first.txt", "first"}, {"big.txt", big}}));
  // Cut the compressed stream in the middle of big.txt's data.
  fs::path cut = base / "cut.tar.gz";
  fs::copy_file(good, cut);
  fs::resize_file(cut, fs::file_size(good) / 2);

  ArchiveListing l;
  std::string error;
  EXPECT_FALSE(listArchive(cut, l, error));
  EXPECT_FALSE(error.empty());
  std::vector<std::string> problems;
  EXPECT_FALSE(testArchive(cut, 2, problems, {}));
  EXPECT_FALSE(problems.empty());
  EXPECT_TRUE(testArchive(good, 2, problems, {}));

  ExtractReport rep = extract(cut);
  // Entries that were complete before the damage are kept; only the one that breaks off is
  // removed.
  EXPECT_EQ(read(base / "out/first.txt"), "first");
  EXPECT_GE(rep.failed, 1u);
  EXPECT_EQ(tree(), (std::vector<std::string>{"cut.tar.gz", "out", "out/first.txt", "t.tar.gz"}))
      << "no big.txt, no part file";

  // Not an archive at all.
  { std::ofstream(base / "plain.txt") << "just some text\n"; }
  EXPECT_FALSE(listArchive(base / "plain.txt", l, error));
  // l was used for the cut archive before, so a failed listing must leave no entries in it,
  // whatever the earlier call put there.
  EXPECT_TRUE(l.entries.empty());
}

TEST_F(ArchiveTest, PasswordProtectedEntriesSaySo) {
  fs::path arc = base / "secret.zip";
  if (!writeArchive(arc, "zip", {{"secret.txt", "classified"}}, "zip:encryption=zipcrypt", "pw"))
    GTEST_SKIP() << "this libarchive writes no encrypted ZIP";
  ArchiveListing l;
  std::string error;
  // Only the data of an entry is encrypted, not its name, so listing works without the password.
  ASSERT_TRUE(listArchive(arc, l, error)) << error;
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_TRUE(l.entries[0].encrypted);
  ExtractReport rep = extract(arc);
  ASSERT_EQ(rep.lines.size(), 1u);
  EXPECT_NE(rep.lines[0].find("protected by a password"), std::string::npos);
  EXPECT_FALSE(fs::exists(base / "out/secret.txt"));
  // extract reports the password in the report's lines, extractOne through its error text.
  EXPECT_FALSE(extractOne(arc, 0, (base / "copy").string(), error));
  EXPECT_NE(error.find("password"), std::string::npos);
}

TEST_F(ArchiveTest, OneEntryToATemporaryCopy) {
  fs::path arc = base / "t.7z";
  ASSERT_TRUE(writeArchive(arc, "7z", {{"a.txt", "alpha"}, {"b.txt", "beta"}}));
  std::string error;
  ASSERT_TRUE(extractOne(arc, 1, (base / "copy").string(), error)) << error;
  EXPECT_EQ(read(base / "copy"), "beta");
  // The archive has two entries, so index 5 must fail instead of reading past the end.
  EXPECT_FALSE(extractOne(arc, 5, (base / "copy").string(), error));
}

}  // namespace
}  // namespace crv
