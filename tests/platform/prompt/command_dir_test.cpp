// DIR's listings of a varied tree, byte for byte: hidden and system files,
// dot names (hidden by rule), long names, a file past 4 GB, directories
// hidden and not, and links that lead out of the drive, nowhere, or back up
// the tree, with /S and the switches that choose and order what is listed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "platform/prompt/command.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestDrives;
using test::TestMachine;
namespace fs = std::filesystem;

// Times the host shows in local time, so that the stamps DIR prints are the
// same wherever the test runs.
class UtcZone {
 public:
  UtcZone() {
    const char* tz = std::getenv("TZ");
    had_ = tz != nullptr;
    if (had_) old_ = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~UtcZone() {
    if (had_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// A link's or an entry's modification time, not following links.
void stamp(const std::string& path, time_t when) {
  const struct timespec t[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The tree, every stamp set: a day apart, some in the afternoon, one
// before noon, so that dates, times and /O:D have something to show.
struct Varied {
  TestMachine t;
  TestDrives d{t};
  std::string outside = d.base + "/elsewhere";
  Varied() {
    fs::create_directories(outside + "/inner");
    d.put('C', "A.TXT", "12345");
    d.put('C', "Long Name File.txt", "long");
    d.put('C', "readme.markdown", "read me");
    d.put('C', ".profile", "dot");
    d.put('C', "HID.TXT", "hidden");
    d.put('C', "SYS.DAT", "system!");
    d.put('C', "RO.TXT", "ro");
    d.put('C', "BIG.BIN", "");
    fs::resize_file(d.host('C', "BIG.BIN"), uintmax_t{5} << 30);  // sparse
    d.put('C', "SUB/B.TXT", "bb");
    d.put('C', "SUB/C.DAT", "ccc");
    d.put('C', "SUB/Deep Folder/D.TXT", "dddd");
    d.put('C', "SUB/Deep Folder/.secret", "s");
    d.put('C', ".cache/E.TXT", "eeeee");
    d.put('C', "HIDDIR/F.TXT", "f");
    d.put('C', "EMPTY/.keep", "");
    fs::create_symlink(outside, d.host('C', "OUTDIR"));
    fs::create_symlink(outside + "/inner", d.host('C', "SUB/OUTIN"));
    d.put('C', "../elsewhere/far.txt", "far away");
    fs::create_symlink(outside + "/far.txt", d.host('C', "FAR.TXT"));
    fs::create_symlink("nowhere/at/all", d.host('C', "BROKEN.LNK"));
    fs::create_symlink("..", d.host('C', "SUB/UP"));
    fs::permissions(d.host('C', "RO.TXT"), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(d.dos->setAttributes("C:\\HID.TXT", 0x02), 0);
    EXPECT_EQ(d.dos->setAttributes("C:\\SYS.DAT", 0x04), 0);
    EXPECT_EQ(d.dos->setAttributes("C:\\HIDDIR", 0x02), 0);
    const char* order[] = {"A.TXT",
                           "Long Name File.txt",
                           "readme.markdown",
                           ".profile",
                           "HID.TXT",
                           "SYS.DAT",
                           "RO.TXT",
                           "BIG.BIN",
                           "SUB/B.TXT",
                           "SUB/C.DAT",
                           "SUB/Deep Folder/D.TXT",
                           "SUB/Deep Folder/.secret",
                           ".cache/E.TXT",
                           "HIDDIR/F.TXT",
                           "EMPTY/.keep",
                           "OUTDIR",
                           "SUB/OUTIN",
                           "FAR.TXT",
                           "BROKEN.LNK",
                           "SUB/UP",
                           "SUB/Deep Folder",
                           ".cache",
                           "HIDDIR",
                           "EMPTY",
                           "SUB",
                           ""};
    time_t when = 725'000'000;  // 1992-12-22 05:53 UTC
    for (const char* rel : order) {
      stamp(d.host('C', rel), when);
      when += 86'400 + 3'607 * 3;
    }
    // A floppy keeps to links inside it.
    d.put('A', "IN.TXT", "in");
    fs::create_symlink(outside + "/far.txt", d.host('A', "OUT.LNK"));
    fs::create_symlink(outside, d.host('A', "OUTD"));
    fs::create_symlink("IN.TXT", d.host('A', "SAME.TXT"));
    for (const char* rel : {"IN.TXT", "OUT.LNK", "OUTD", "SAME.TXT", ""}) {
      stamp(d.host('A', rel), when);
      when += 3'600;
    }
    stamp(outside, when);
    stamp(outside + "/inner", when + 60);
    stamp(outside + "/far.txt", when + 120);
  }
  // What DIR wrote into a file, the free space on its last line left out.
  std::string dir(const std::string& tail) {
    runCommand("dir " + tail + " > d:\\out.txt");
    std::string text = d.get('D', "OUT.TXT");
    const size_t free = text.rfind(" bytes free\r\n");
    if (free != std::string::npos) text.erase(text.rfind('\n', free) + 1);
    return text;
  }
};

struct DirCase {
  const char* tail;
  const char* listing;
};

class DirListing : public testing::TestWithParam<DirCase> {};

TEST_P(DirListing, IsByteForByte) {
  UtcZone utc;
  Varied v;
  EXPECT_EQ(v.dir(GetParam().tail), GetParam().listing) << "dir " << GetParam().tail;
}

INSTANTIATE_TEST_SUITE_P(
    Tree, DirListing,
    testing::Values(
        DirCase{"c:\\ /s",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "A        TXT          5 12-22-92   4:53a\r\n"
                "BIG      BIN 5368709120 12-30-92   1:55a\r\n"
                "BROKEN   LNK         14 01-11-93  10:59a\r\n"
                "EMPTY            <DIR>  01-17-93   2:01a\r\n"
                "FAR      TXT          8 01-20-93   4:04p\r\n"
                "LONG~7HL TXT          4 12-23-92   7:53a Long Name File.txt\r\n"
                "OUTDIR           <DIR>  01-20-93   4:02p\r\n"
                "RO       TXT          2 12-28-92  10:55p\r\n"
                "SUB              <DIR>  01-18-93   5:01a\r\n"
                "READ~ERR MAR          7 12-24-92  10:54a readme.markdown\r\n"
                "       10 file(s)     5368709160 bytes\r\n"
                "\r\n"
                " Directory of C:\\CACH~EJG\r\n"
                "\r\n"
                ".                <DIR>  01-14-93   8:00p\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "E        TXT          5 01-04-93   4:57p\r\n"
                "        3 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\EMPTY\r\n"
                "\r\n"
                ".                <DIR>  01-17-93   2:01a\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "        2 file(s)              0 bytes\r\n"
                "\r\n"
                " Directory of C:\\HIDDIR\r\n"
                "\r\n"
                ".                <DIR>  01-15-93  11:01p\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "F        TXT          1 01-05-93   7:57p\r\n"
                "        3 file(s)              1 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\r\n"
                "\r\n"
                ".                <DIR>  01-18-93   5:01a\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "B        TXT          2 12-31-92   4:56a\r\n"
                "C        DAT          3 01-01-93   7:56a\r\n"
                "DEEP~Q80         <DIR>  01-13-93   5:00p Deep Folder\r\n"
                "OUTIN            <DIR>  01-20-93   4:03p\r\n"
                "UP               <DIR>  01-19-93   8:02a\r\n"
                "        7 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\DEEP~Q80\r\n"
                "\r\n"
                ".                <DIR>  01-13-93   5:00p\r\n"
                "..               <DIR>  01-18-93   5:01a\r\n"
                "D        TXT          4 01-02-93  10:56a\r\n"
                "        3 file(s)              4 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "       28 file(s)     5368709175 bytes\r\n"},
        DirCase{"c:\\ /s /a",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "CACH~EJG         <DIR>  01-14-93   8:00p .cache\r\n"
                "PROF~L8S              3 12-25-92   1:54p .profile\r\n"
                "A        TXT          5 12-22-92   4:53a\r\n"
                "BIG      BIN 5368709120 12-30-92   1:55a\r\n"
                "BROKEN   LNK         14 01-11-93  10:59a\r\n"
                "EMPTY            <DIR>  01-17-93   2:01a\r\n"
                "FAR      TXT          8 01-20-93   4:04p\r\n"
                "HID      TXT          6 12-26-92   4:54p\r\n"
                "HIDDIR           <DIR>  01-15-93  11:01p\r\n"
                "LONG~7HL TXT          4 12-23-92   7:53a Long Name File.txt\r\n"
                "OUTDIR           <DIR>  01-20-93   4:02p\r\n"
                "RO       TXT          2 12-28-92  10:55p\r\n"
                "SUB              <DIR>  01-18-93   5:01a\r\n"
                "SYS      DAT          7 12-27-92   7:55p\r\n"
                "READ~ERR MAR          7 12-24-92  10:54a readme.markdown\r\n"
                "       15 file(s)     5368709176 bytes\r\n"
                "\r\n"
                " Directory of C:\\CACH~EJG\r\n"
                "\r\n"
                ".                <DIR>  01-14-93   8:00p\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "E        TXT          5 01-04-93   4:57p\r\n"
                "        3 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\EMPTY\r\n"
                "\r\n"
                ".                <DIR>  01-17-93   2:01a\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "KEEP~AL9              0 01-06-93  10:58p .keep\r\n"
                "        3 file(s)              0 bytes\r\n"
                "\r\n"
                " Directory of C:\\HIDDIR\r\n"
                "\r\n"
                ".                <DIR>  01-15-93  11:01p\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "F        TXT          1 01-05-93   7:57p\r\n"
                "        3 file(s)              1 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\r\n"
                "\r\n"
                ".                <DIR>  01-18-93   5:01a\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "B        TXT          2 12-31-92   4:56a\r\n"
                "C        DAT          3 01-01-93   7:56a\r\n"
                "DEEP~Q80         <DIR>  01-13-93   5:00p Deep Folder\r\n"
                "OUTIN            <DIR>  01-20-93   4:03p\r\n"
                "UP               <DIR>  01-19-93   8:02a\r\n"
                "        7 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\DEEP~Q80\r\n"
                "\r\n"
                ".                <DIR>  01-13-93   5:00p\r\n"
                "..               <DIR>  01-18-93   5:01a\r\n"
                "SECR~UEM              1 01-03-93   1:57p .secret\r\n"
                "D        TXT          4 01-02-93  10:56a\r\n"
                "        4 file(s)              5 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "       35 file(s)     5368709192 bytes\r\n"},
        DirCase{"c:\\ /s /b",
                "C:\\A.TXT\r\n"
                "C:\\BIG.BIN\r\n"
                "C:\\BROKEN.LNK\r\n"
                "C:\\EMPTY\r\n"
                "C:\\FAR.TXT\r\n"
                "C:\\Long Name File.txt\r\n"
                "C:\\OUTDIR\r\n"
                "C:\\RO.TXT\r\n"
                "C:\\SUB\r\n"
                "C:\\readme.markdown\r\n"
                "C:\\CACH~EJG\\E.TXT\r\n"
                "C:\\HIDDIR\\F.TXT\r\n"
                "C:\\SUB\\B.TXT\r\n"
                "C:\\SUB\\C.DAT\r\n"
                "C:\\SUB\\Deep Folder\r\n"
                "C:\\SUB\\OUTIN\r\n"
                "C:\\SUB\\UP\r\n"
                "C:\\SUB\\DEEP~Q80\\D.TXT\r\n"},
        DirCase{"c:\\ /s /a /b",
                "C:\\.cache\r\n"
                "C:\\.profile\r\n"
                "C:\\A.TXT\r\n"
                "C:\\BIG.BIN\r\n"
                "C:\\BROKEN.LNK\r\n"
                "C:\\EMPTY\r\n"
                "C:\\FAR.TXT\r\n"
                "C:\\HID.TXT\r\n"
                "C:\\HIDDIR\r\n"
                "C:\\Long Name File.txt\r\n"
                "C:\\OUTDIR\r\n"
                "C:\\RO.TXT\r\n"
                "C:\\SUB\r\n"
                "C:\\SYS.DAT\r\n"
                "C:\\readme.markdown\r\n"
                "C:\\CACH~EJG\\E.TXT\r\n"
                "C:\\EMPTY\\.keep\r\n"
                "C:\\HIDDIR\\F.TXT\r\n"
                "C:\\SUB\\B.TXT\r\n"
                "C:\\SUB\\C.DAT\r\n"
                "C:\\SUB\\Deep Folder\r\n"
                "C:\\SUB\\OUTIN\r\n"
                "C:\\SUB\\UP\r\n"
                "C:\\SUB\\DEEP~Q80\\.secret\r\n"
                "C:\\SUB\\DEEP~Q80\\D.TXT\r\n"},
        DirCase{"c:\\*.txt /s",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "A        TXT          5 12-22-92   4:53a\r\n"
                "FAR      TXT          8 01-20-93   4:04p\r\n"
                "LONG~7HL TXT          4 12-23-92   7:53a Long Name File.txt\r\n"
                "RO       TXT          2 12-28-92  10:55p\r\n"
                "        4 file(s)             19 bytes\r\n"
                "\r\n"
                " Directory of C:\\CACH~EJG\r\n"
                "\r\n"
                "E        TXT          5 01-04-93   4:57p\r\n"
                "        1 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\HIDDIR\r\n"
                "\r\n"
                "F        TXT          1 01-05-93   7:57p\r\n"
                "        1 file(s)              1 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\r\n"
                "\r\n"
                "B        TXT          2 12-31-92   4:56a\r\n"
                "        1 file(s)              2 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\DEEP~Q80\r\n"
                "\r\n"
                "D        TXT          4 01-02-93  10:56a\r\n"
                "        1 file(s)              4 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "        8 file(s)             31 bytes\r\n"},
        DirCase{"c:\\ /s /a:h",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "CACH~EJG         <DIR>  01-14-93   8:00p .cache\r\n"
                "PROF~L8S              3 12-25-92   1:54p .profile\r\n"
                "HID      TXT          6 12-26-92   4:54p\r\n"
                "HIDDIR           <DIR>  01-15-93  11:01p\r\n"
                "        4 file(s)              9 bytes\r\n"
                "\r\n"
                " Directory of C:\\EMPTY\r\n"
                "\r\n"
                "KEEP~AL9              0 01-06-93  10:58p .keep\r\n"
                "        1 file(s)              0 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\DEEP~Q80\r\n"
                "\r\n"
                "SECR~UEM              1 01-03-93   1:57p .secret\r\n"
                "        1 file(s)              1 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "        6 file(s)             10 bytes\r\n"},
        DirCase{"c:\\ /s /a:-d /o:-s",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "BIG      BIN 5368709120 12-30-92   1:55a\r\n"
                "BROKEN   LNK         14 01-11-93  10:59a\r\n"
                "FAR      TXT          8 01-20-93   4:04p\r\n"
                "SYS      DAT          7 12-27-92   7:55p\r\n"
                "READ~ERR MAR          7 12-24-92  10:54a readme.markdown\r\n"
                "HID      TXT          6 12-26-92   4:54p\r\n"
                "A        TXT          5 12-22-92   4:53a\r\n"
                "LONG~7HL TXT          4 12-23-92   7:53a Long Name File.txt\r\n"
                "PROF~L8S              3 12-25-92   1:54p .profile\r\n"
                "RO       TXT          2 12-28-92  10:55p\r\n"
                "       10 file(s)     5368709176 bytes\r\n"
                "\r\n"
                " Directory of C:\\CACH~EJG\r\n"
                "\r\n"
                "E        TXT          5 01-04-93   4:57p\r\n"
                "        1 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\EMPTY\r\n"
                "\r\n"
                "KEEP~AL9              0 01-06-93  10:58p .keep\r\n"
                "        1 file(s)              0 bytes\r\n"
                "\r\n"
                " Directory of C:\\HIDDIR\r\n"
                "\r\n"
                "F        TXT          1 01-05-93   7:57p\r\n"
                "        1 file(s)              1 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\r\n"
                "\r\n"
                "C        DAT          3 01-01-93   7:56a\r\n"
                "B        TXT          2 12-31-92   4:56a\r\n"
                "        2 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\DEEP~Q80\r\n"
                "\r\n"
                "D        TXT          4 01-02-93  10:56a\r\n"
                "SECR~UEM              1 01-03-93   1:57p .secret\r\n"
                "        2 file(s)              5 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "       17 file(s)     5368709192 bytes\r\n"},
        DirCase{"c:\\ /s /a:r",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "RO       TXT          2 12-28-92  10:55p\r\n"
                "        1 file(s)              2 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "        1 file(s)              2 bytes\r\n"},
        DirCase{"c:\\ /s /o:d",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "A        TXT          5 12-22-92   4:53a\r\n"
                "LONG~7HL TXT          4 12-23-92   7:53a Long Name File.txt\r\n"
                "READ~ERR MAR          7 12-24-92  10:54a readme.markdown\r\n"
                "RO       TXT          2 12-28-92  10:55p\r\n"
                "BIG      BIN 5368709120 12-30-92   1:55a\r\n"
                "BROKEN   LNK         14 01-11-93  10:59a\r\n"
                "EMPTY            <DIR>  01-17-93   2:01a\r\n"
                "SUB              <DIR>  01-18-93   5:01a\r\n"
                "OUTDIR           <DIR>  01-20-93   4:02p\r\n"
                "FAR      TXT          8 01-20-93   4:04p\r\n"
                "       10 file(s)     5368709160 bytes\r\n"
                "\r\n"
                " Directory of C:\\CACH~EJG\r\n"
                "\r\n"
                ".                <DIR>  01-14-93   8:00p\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "E        TXT          5 01-04-93   4:57p\r\n"
                "        3 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\EMPTY\r\n"
                "\r\n"
                ".                <DIR>  01-17-93   2:01a\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "        2 file(s)              0 bytes\r\n"
                "\r\n"
                " Directory of C:\\HIDDIR\r\n"
                "\r\n"
                ".                <DIR>  01-15-93  11:01p\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "F        TXT          1 01-05-93   7:57p\r\n"
                "        3 file(s)              1 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\r\n"
                "\r\n"
                ".                <DIR>  01-18-93   5:01a\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "B        TXT          2 12-31-92   4:56a\r\n"
                "C        DAT          3 01-01-93   7:56a\r\n"
                "DEEP~Q80         <DIR>  01-13-93   5:00p Deep Folder\r\n"
                "UP               <DIR>  01-19-93   8:02a\r\n"
                "OUTIN            <DIR>  01-20-93   4:03p\r\n"
                "        7 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\DEEP~Q80\r\n"
                "\r\n"
                ".                <DIR>  01-13-93   5:00p\r\n"
                "..               <DIR>  01-18-93   5:01a\r\n"
                "D        TXT          4 01-02-93  10:56a\r\n"
                "        3 file(s)              4 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "       28 file(s)     5368709175 bytes\r\n"},
        DirCase{"c:\\ /s /w",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "A.TXT           BIG.BIN         BROKEN.LNK      [EMPTY]         FAR.TXT\r\n"
                "LONG~7HL.TXT    [OUTDIR]        RO.TXT          [SUB]           READ~ERR.MAR\r\n"
                "       10 file(s)     5368709160 bytes\r\n"
                "\r\n"
                " Directory of C:\\CACH~EJG\r\n"
                "\r\n"
                "[.]             [..]            E.TXT\r\n"
                "        3 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\EMPTY\r\n"
                "\r\n"
                "[.]             [..]\r\n"
                "        2 file(s)              0 bytes\r\n"
                "\r\n"
                " Directory of C:\\HIDDIR\r\n"
                "\r\n"
                "[.]             [..]            F.TXT\r\n"
                "        3 file(s)              1 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\r\n"
                "\r\n"
                "[.]             [..]            B.TXT           C.DAT           [DEEP~Q80]\r\n"
                "[OUTIN]         [UP]\r\n"
                "        7 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\DEEP~Q80\r\n"
                "\r\n"
                "[.]             [..]            D.TXT\r\n"
                "        3 file(s)              4 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "       28 file(s)     5368709175 bytes\r\n"},
        DirCase{"c:\\sub /s /o",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\SUB\r\n"
                "\r\n"
                ".                <DIR>  01-18-93   5:01a\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "DEEP~Q80         <DIR>  01-13-93   5:00p Deep Folder\r\n"
                "OUTIN            <DIR>  01-20-93   4:03p\r\n"
                "UP               <DIR>  01-19-93   8:02a\r\n"
                "B        TXT          2 12-31-92   4:56a\r\n"
                "C        DAT          3 01-01-93   7:56a\r\n"
                "        7 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\DEEP~Q80\r\n"
                "\r\n"
                ".                <DIR>  01-13-93   5:00p\r\n"
                "..               <DIR>  01-18-93   5:01a\r\n"
                "D        TXT          4 01-02-93  10:56a\r\n"
                "        3 file(s)              4 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\UP\r\n"
                "\r\n"
                ".                <DIR>  01-19-93   8:02a\r\n"
                "..               <DIR>  01-18-93   5:01a\r\n"
                "EMPTY            <DIR>  01-17-93   2:01a\r\n"
                "OUTDIR           <DIR>  01-20-93   4:02p\r\n"
                "SUB              <DIR>  01-18-93   5:01a\r\n"
                "A        TXT          5 12-22-92   4:53a\r\n"
                "BIG      BIN 5368709120 12-30-92   1:55a\r\n"
                "BROKEN   LNK         14 01-11-93  10:59a\r\n"
                "FAR      TXT          8 01-20-93   4:04p\r\n"
                "LONG~7HL TXT          4 12-23-92   7:53a Long Name File.txt\r\n"
                "READ~ERR MAR          7 12-24-92  10:54a readme.markdown\r\n"
                "RO       TXT          2 12-28-92  10:55p\r\n"
                "       12 file(s)     5368709160 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\UP\\CACH~EJG\r\n"
                "\r\n"
                ".                <DIR>  01-14-93   8:00p\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "E        TXT          5 01-04-93   4:57p\r\n"
                "        3 file(s)              5 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\UP\\EMPTY\r\n"
                "\r\n"
                ".                <DIR>  01-17-93   2:01a\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "        2 file(s)              0 bytes\r\n"
                "\r\n"
                " Directory of C:\\SUB\\UP\\HIDDIR\r\n"
                "\r\n"
                ".                <DIR>  01-15-93  11:01p\r\n"
                "..               <DIR>  01-19-93   8:02a\r\n"
                "F        TXT          1 01-05-93   7:57p\r\n"
                "        3 file(s)              1 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "       30 file(s)     5368709175 bytes\r\n"},
        DirCase{"c:\\",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "A        TXT          5 12-22-92   4:53a\r\n"
                "BIG      BIN 5368709120 12-30-92   1:55a\r\n"
                "BROKEN   LNK         14 01-11-93  10:59a\r\n"
                "EMPTY            <DIR>  01-17-93   2:01a\r\n"
                "FAR      TXT          8 01-20-93   4:04p\r\n"
                "LONG~7HL TXT          4 12-23-92   7:53a Long Name File.txt\r\n"
                "OUTDIR           <DIR>  01-20-93   4:02p\r\n"
                "RO       TXT          2 12-28-92  10:55p\r\n"
                "SUB              <DIR>  01-18-93   5:01a\r\n"
                "READ~ERR MAR          7 12-24-92  10:54a readme.markdown\r\n"
                "       10 file(s)     5368709160 bytes\r\n"},
        DirCase{"c:\\sub\\b.txt /s",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\SUB\r\n"
                "\r\n"
                "B        TXT          2 12-31-92   4:56a\r\n"
                "        1 file(s)              2 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "        1 file(s)              2 bytes\r\n"},
        DirCase{"c:\\nosuch.* /s",
                "\r\n"
                " Volume in drive C has no label\r\n"
                "File not found\r\n"},
        DirCase{"c:\\readme.markdown",
                "\r\n"
                " Volume in drive C has no label\r\n"
                " Directory of C:\\\r\n"
                "\r\n"
                "READ~ERR MAR          7 12-24-92  10:54a readme.markdown\r\n"
                "        1 file(s)              7 bytes\r\n"},
        DirCase{"a:\\ /s /a",
                "\r\n"
                " Volume in drive A has no label\r\n"
                " Directory of A:\\\r\n"
                "\r\n"
                "IN       TXT          2 01-20-93  11:02a\r\n"
                "SAME     TXT          2 01-20-93  11:02a\r\n"
                "        2 file(s)              4 bytes\r\n"
                "\r\n"
                "Total files listed:\r\n"
                "        2 file(s)              4 bytes\r\n"}));

}  // namespace
}  // namespace crv
