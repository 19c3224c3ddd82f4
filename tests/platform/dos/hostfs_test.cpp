// The host directory looked at directly: entries and links, names, renames
// that keep or refuse a name, whole-file copies between descriptors.
#include "platform/dos/hostfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace crv {
namespace {

namespace fs = std::filesystem;

// A scratch directory named after the process id, so test programs running at once stay apart.
// Tests within one process share the path: the constructor clears what an earlier run left, and
// two of these alive together would wipe each other's files.
struct Dir {
  Dir() : path(fs::temp_directory_path() / ("crv-hostfs-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Dir() { fs::remove_all(path); }
  std::string at(const std::string& name) const { return (path / name).string(); }
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the next line looks at it. An existing file is emptied first.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so a test that cares about the difference has to
  // check existence separately.
  std::string get(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path path;
};

TEST(HostFs, EntriesLinksAndNames) {
  Dir d;
  d.put("file.txt", "12345");
  fs::create_directory(d.at("sub"));
  fs::create_symlink("file.txt", d.at("link"));
  fs::create_symlink("nowhere", d.at("broken"));

  HostStat st;
  ASSERT_TRUE(hostEntry(d.at("file.txt"), st));
  EXPECT_TRUE(st.file);
  EXPECT_FALSE(st.dir || st.link);
  EXPECT_EQ(st.size, 5u);
  ASSERT_TRUE(hostTarget(d.at("sub"), st));
  EXPECT_TRUE(st.dir);

  HostStat link;
  // hostEntry describes the name itself and hostTarget what it leads to: the same path is a link
  // in the first answer and a plain file, no longer a link, in the second.
  ASSERT_TRUE(hostEntry(d.at("link"), link));
  EXPECT_TRUE(link.link);
  ASSERT_TRUE(hostTarget(d.at("link"), link));
  EXPECT_TRUE(link.file && !link.link);
  EXPECT_EQ(hostLinkText(d.at("link")), "file.txt");
  EXPECT_EQ(hostRealPath(d.at("link")), hostRealPath(d.at("file.txt")));
  EXPECT_FALSE(hostRealPath(d.at("file.txt")).empty());

  // A broken link still exists as an entry and its text can be read; only the calls that follow it
  // fail, hostTarget with false and hostRealPath with an empty string.
  ASSERT_TRUE(hostEntry(d.at("broken"), st));
  EXPECT_TRUE(st.link);
  EXPECT_FALSE(hostTarget(d.at("broken"), st));
  EXPECT_EQ(hostLinkText(d.at("broken")), "nowhere");
  EXPECT_EQ(hostRealPath(d.at("broken")), "");
  EXPECT_EQ(hostLinkText(d.at("file.txt")), "");
  EXPECT_FALSE(hostEntry(d.at("missing"), st));

  std::vector<std::string> names;
  ASSERT_TRUE(hostDirNames(d.path.string(), names));
  // A host directory lists its names in no promised order, so they are sorted before comparing.
  // The expected list also shows that "." and ".." are left out.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"broken", "file.txt", "link", "sub"}));
  EXPECT_FALSE(hostDirNames(d.at("missing"), names));

  EXPECT_TRUE(hostReadable(d.at("file.txt")));
  EXPECT_FALSE(hostReadable(d.at("broken")));
  // Made only after the listing above, which does not expect it. An ordinary open for reading
  // would block here, as nothing ever opens the other end.
  ASSERT_EQ(::mkfifo(d.at("fifo").c_str(), 0600), 0);
  EXPECT_TRUE(hostReadable(d.at("fifo")));  // opened without waiting for a writer
}

TEST(HostFs, DirectoriesRenamesAndLinks) {
  Dir d;
  EXPECT_TRUE(makeHostDir(d.at("Long Name"), 0755));
  EXPECT_TRUE(makeHostDir(d.at("Long Name"), 0755));  // there already
  // Only the last part of the path is made; a missing parent is a failure. makeHostDirs, tested
  // further down, is the one that makes the parents.
  EXPECT_FALSE(makeHostDir(d.at("no/such/parent"), 0755));
  EXPECT_TRUE(fs::is_directory(d.at("Long Name")));

  d.put("a", "first");
  d.put("taken", "other");
  // hostLinkOver moves a file to a name only if that name is free. When it is taken both files
  // keep their bytes, and when it succeeds the old name is gone. renameHost below differs in
  // replacing a file that is in the way.
  EXPECT_FALSE(hostLinkOver(d.at("a"), d.at("taken")));
  EXPECT_EQ(d.get("a"), "first");
  EXPECT_EQ(d.get("taken"), "other");
  EXPECT_TRUE(hostLinkOver(d.at("a"), d.at("b")));
  EXPECT_FALSE(fs::exists(d.at("a")));
  EXPECT_EQ(d.get("b"), "first");

  EXPECT_EQ(renameHost(d.at("b"), d.at("taken")), HostRename::Done);  // replaces a file
  EXPECT_EQ(d.get("taken"), "first");
  EXPECT_EQ(renameHost(d.at("gone"), d.at("c")), HostRename::SourceGone);
  // A file cannot take the place of a directory, and after the refusal the source is still there
  // under its old name.
  EXPECT_EQ(renameHost(d.at("taken"), d.at("Long Name")), HostRename::Refused);
  EXPECT_EQ(d.get("taken"), "first");

  ASSERT_TRUE(setHostFileTime(d.at("taken"), 700000000));
  HostStat st;
  ASSERT_TRUE(hostTarget(d.at("taken"), st));
  EXPECT_EQ(st.mtime, 700000000);
  // A link's own time, not its target's.
  fs::create_symlink("taken", d.at("link"));
  ASSERT_TRUE(setHostFileTime(d.at("link"), 800000000));
  ASSERT_TRUE(hostTarget(d.at("taken"), st));
  EXPECT_EQ(st.mtime, 700000000);
  ASSERT_TRUE(hostEntry(d.at("link"), st));
  EXPECT_EQ(st.mtime, 800000000);
}

TEST(HostFs, WholeCopiesAndComparisons) {
  Dir d;
  std::string big(3 << 20, '\0');
  // The bytes repeat every 251 positions, a prime length, so a block copied to an offset wrong by
  // a power of two would not match. For example position 36 gives 252 % 251 = 1.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  d.put("src", big);
  // Set before the copy because copyHostFile is expected to carry the time over along with the
  // bytes, as the check on dst shows.
  ASSERT_TRUE(setHostFileTime(d.at("src"), 600000000));
  const int in = ::open(d.at("src").c_str(), O_RDONLY);
  const int out = ::open(d.at("dst").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  EXPECT_EQ(copyHostFile(in, out), HostCopy::Done);
  ::close(out);
  EXPECT_EQ(d.get("dst"), big);
  HostStat st;
  ASSERT_TRUE(hostTarget(d.at("dst"), st));
  EXPECT_EQ(st.mtime, 600000000);
  EXPECT_TRUE(sameHostBytes(d.at("src"), d.at("dst")));

  // Into a pipe the kernel cannot copy between files: through a buffer.
  int p[2];
  // Non-blocking, so that if the copy wrote nothing the read below returns an error instead of
  // hanging the test.
  ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);
  d.put("small", "small file");
  const int s = ::open(d.at("small").c_str(), O_RDONLY);
  EXPECT_EQ(copyHostFile(s, p[1]), HostCopy::Done);
  char got[32] = {};
  EXPECT_EQ(::read(p[0], got, sizeof got), 10);
  EXPECT_STREQ(got, "small file");
  ::close(p[0]);
  ::close(p[1]);
  // Nowhere to write to.
  EXPECT_EQ(copyHostFile(s, -1), HostCopy::WriteError);
  // With both descriptors bad, the reading side is the one reported.
  EXPECT_EQ(copyHostFile(-1, -1), HostCopy::ReadError);
  ::close(s);
  ::close(in);

  // Same length and a different last byte ('x' is 120, the pattern ends in 110), so the comparison
  // has to go right to the end to notice.
  d.put("other", big.substr(0, big.size() - 1) + "x");
  EXPECT_FALSE(sameHostBytes(d.at("src"), d.at("other")));
  // No file has this name: a file that cannot be read counts as different.
  EXPECT_FALSE(sameHostBytes(d.at("src"), d.at("src") + ".short"));
  // All 100 bytes agree with the start of src, so only the length tells them apart.
  d.put("prefix", big.substr(0, 100));
  EXPECT_FALSE(sameHostBytes(d.at("src"), d.at("prefix")));
}

// A file written beside its place is there whole or not at all: the old
// file stays until finish, an unfinished one leaves no trace, and the
// time and the owner's execute bit are the ones given.
TEST(HostFs, WriterPutsAWholeFileInPlace) {
  Dir d;
  d.put("a.txt", "old");
  {
    // The inner block ends the writer's life without a finish, which must throw away what was
    // written; the count after it finds a.txt alone.
    HostFileWriter w;
    ASSERT_TRUE(w.begin(d.at("a.txt")));
    ASSERT_TRUE(w.write("half", 4));
    EXPECT_EQ(d.get("a.txt"), "old");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), {}), 1);
  // A neighbour that happens to have the name of a part file: the writer must neither write into
  // it nor remove it.
  d.put(".a.txt.part", "someone else's");
  HostFileWriter w;
  ASSERT_TRUE(w.begin(d.at("a.txt")));
  ASSERT_TRUE(w.write("new", 3));
  ASSERT_TRUE(w.finish(1000000000, true));
  EXPECT_EQ(d.get("a.txt"), "new");
  EXPECT_EQ(d.get(".a.txt.part"), "someone else's");
  HostStat st;
  ASSERT_TRUE(hostEntry(d.at("a.txt"), st));
  EXPECT_EQ(st.mtime, 1000000000);
  EXPECT_TRUE((fs::status(d.at("a.txt")).permissions() & fs::perms::owner_exec) != fs::perms::none);

  // One writer serves several files in turn, each from its own begin to its finish.
  ASSERT_TRUE(w.begin(d.at("b.txt")));
  ASSERT_TRUE(w.copyFrom(d.at("a.txt")));
  ASSERT_TRUE(w.finish(0, false));
  EXPECT_EQ(d.get("b.txt"), "new");
  fs::create_symlink("a.txt", d.at("link"));
  ASSERT_TRUE(w.begin(d.at("c.txt")));
  EXPECT_FALSE(w.copyFrom(d.at("link")));  // a link is not followed
  // Beginning fails at once when the directory is missing, even with c.txt begun and never
  // finished.
  EXPECT_FALSE(w.begin(d.at("missing/c.txt")));

  std::string error;
  // The link already exists and points to a.txt; placing it again replaces it. A failure returns
  // false and leaves a message in error.
  ASSERT_TRUE(placeHostLink("b.txt", d.at("link"), error)) << error;
  EXPECT_EQ(hostLinkText(d.at("link")), "b.txt");
  EXPECT_FALSE(placeHostLink("b.txt", d.at("missing/link"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(makeHostDirs(d.at("x/y/z")));
  EXPECT_TRUE(fs::is_directory(d.at("x/y/z")));
  // A plain file in the middle of the path stops it.
  EXPECT_FALSE(makeHostDirs(d.at("a.txt/y")));
}

TEST(HostFs, SymlinkTakesTheNameOfAFileButNotOfADirectory) {
  Dir d;
  d.put("a.txt", "old");
  fs::create_directory(d.at("sub"));
  // The target need not exist, as a symbolic link merely stores its text.
  ASSERT_TRUE(makeHostSymlink("/elsewhere", d.at("new")));
  ASSERT_TRUE(makeHostSymlink("/elsewhere", d.at("a.txt")));
  EXPECT_EQ(hostLinkText(d.at("a.txt")), "/elsewhere");
  EXPECT_FALSE(makeHostSymlink("/elsewhere", d.at("sub")));
  // symlink_status does not follow links, so this proves that sub itself is still a directory and
  // not a link to one.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(d.at("sub"))));
  // Nothing is left beside them: the three names alone.
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), {}), 3);
}

TEST(HostFs, ReaderTakesRegularFilesInTurn) {
  Dir d;
  d.put("one", "first file");
  d.put("two", "second");
  fs::create_directory(d.at("sub"));
  d.put("sub/three", "third");
  ASSERT_TRUE(setHostFileTime(d.at("two"), 650000000));
  HostFileReader r;
  uint64_t size = 0;
  int64_t mtime = 0;
  char buf[32] = {};
  ASSERT_TRUE(r.open(d.at("one"), size, mtime));
  EXPECT_EQ(size, 10u);
  // The arguments are buffer, length and offset. From offset 6 of "first file" only four bytes
  // remain, so a request for five returns 4.
  EXPECT_EQ(r.read(buf, 5, 6), 4u);
  EXPECT_EQ(std::string(buf, 4), "file");
  ASSERT_TRUE(r.open(d.at("two"), size, mtime));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(mtime, 650000000);
  EXPECT_EQ(r.read(buf, sizeof buf, 6), 0u);  // at the end
  ASSERT_TRUE(r.open(d.at("sub/three"), size, mtime));
  EXPECT_EQ(r.read(buf, sizeof buf, 0), 5u);
  EXPECT_EQ(std::string(buf, 5), "third");
  // A failed open also lets go of the file before it: the read that follows gives 0 and not the
  // bytes of sub/three.
  EXPECT_FALSE(r.open(d.at("sub"), size, mtime));  // no regular file
  EXPECT_EQ(r.read(buf, sizeof buf, 0), 0u);
  EXPECT_FALSE(r.open(d.at("missing"), size, mtime));
  ASSERT_TRUE(r.open(d.at("one"), size, mtime));
  r.close();
  EXPECT_EQ(r.read(buf, sizeof buf, 0), 0u);

  // Writeback of a growing file changes nothing in it.
  HostWriteback w(d.at("one"));
  w.grew(10, 4);
  w.grew(12, 4);
  // A missing file must do no harm either; grew reports nothing, so getting through the call is
  // the check.
  HostWriteback none(d.at("missing"));
  none.grew(1 << 30, 1);
  EXPECT_EQ(d.get("one"), "first file");
}

}  // namespace
}  // namespace crv
