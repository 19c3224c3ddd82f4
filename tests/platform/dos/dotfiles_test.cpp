// What a drive makes of the host's dot files under each `dot files`
// setting, and which links it reports as leading out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using namespace doserr;
namespace fs = std::filesystem;

// Collects the names a find lists as a set, since the order is of no interest here, and stops at
// the first code other than kOk. The name starts at byte 30 of the record and ends at a zero byte.
// Leaving out names with a leading dot drops the "." and ".." rows only: a dot file is listed
// under an alias without that dot, .bashrc as BASH~ and three more characters.
std::set<std::string> found(Dos& dos, const std::string& spec, uint8_t mask) {
  std::set<std::string> out;
  std::string rec;
  for (int rc = dos.findFirst(spec, mask, rec); rc == kOk; rc = dos.findNext(rec))
    if (rec[30] != '.') out.insert(rec.c_str() + 30);
  return out;
}

TEST(DotFiles, HiddenShownOrAbsent) {
  test::TestMachine t;
  test::TestDrives drives(t, "C");
  const fs::path base = drives.base, h = base / "home";
  fs::create_directories(h / ".config");
  std::ofstream(h / ".bashrc") << "alias";
  std::ofstream(h / "NOTES.TXT") << "mine";
  struct Case {
    DotFiles mode;
    std::set<std::string> plain, all;  // found without and with hidden entries
    bool hidden;                       // the attribute a dot file has
  } cases[] = {
      {DotFiles::Hidden, {"NOTES.TXT"}, {"NOTES.TXT", "BASH~", "CONF~"}, true},
      {DotFiles::Shown, {"NOTES.TXT", "BASH~", "CONF~"}, {"NOTES.TXT", "BASH~", "CONF~"}, false},
      {DotFiles::Absent, {"NOTES.TXT"}, {"NOTES.TXT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Drive d;
    d.letter = 'H';
    d.root = h;
    d.dotFiles = c.mode;
    Dos dos({d}, 7);
    // Aliases of dot names carry a hash: compared by their first part.
    auto cut = [](std::set<std::string> s) {
      // The five characters kept are a stem of four and the tilde, so this fits only aliases with
      // four letters before it, as BASH~ and CONF~ have. NOTES.TXT has no tilde and stays whole.
      std::set<std::string> out;
      for (const std::string& n : s) out.insert(n.find('~') != n.npos ? n.substr(0, 5) : n);
      return out;
    };
    EXPECT_EQ(cut(found(dos, "H:\\*.*", attr::kDirectory)), c.plain);
    EXPECT_EQ(cut(found(dos, "H:\\*.*", attr::kHidden | attr::kSystem | attr::kDirectory)), c.all);
    std::vector<Dos::Name> names;
    ASSERT_EQ(dos.listNames("H:\\", names), kOk);
    // This listing takes no mask, so hidden entries count too: .bashrc, .config and NOTES.TXT make
    // three. Under Absent the dot entries are gone altogether, not just hidden.
    EXPECT_EQ(names.size(), c.mode == DotFiles::Absent ? 1u : 3u);
    if (c.mode == DotFiles::Absent) continue;
    std::string bashrc;
    ASSERT_EQ(dos.entryNamed("H:\\", ".bashrc", bashrc), kOk);
    uint8_t a = 0;
    ASSERT_EQ(dos.getAttributes(bashrc, a), kOk);
    EXPECT_EQ((a & attr::kHidden) != 0, c.hidden);
    if (!c.hidden) continue;
    // Stored attributes win over the name: ATTRIB -H shows it for good.
    ASSERT_EQ(dos.setAttributes(bashrc, a & ~attr::kHidden), kOk);
    // A second Dos over the same drive must see the cleared bit, so it cannot live in the first
    // object's memory alone. Mask 0 asks for neither directories nor hidden entries, which is why
    // CONF~ is missing here.
    Dos again({d}, 7);
    EXPECT_EQ(cut(found(again, "H:\\*.*", 0)), (std::set<std::string>{"NOTES.TXT", "BASH~"}));
    // The next mode needs a .bashrc whose attributes were never set; otherwise the stored ones
    // could decide its result in place of the mode.
    fs::remove(h / ".bashrc");
    std::ofstream(h / ".bashrc") << "alias";
  }
}

TEST(DotFiles, LinksLeadOutOrStayInside) {
  test::TestMachine t;
  test::TestDrives drives(t, "C");
  const fs::path base = drives.base, h = base / "home";
  fs::create_directories(h / "SUB");
  fs::create_directories(base / "elsewhere");
  std::ofstream(h / "SUB/IN.TXT") << "in";
  fs::create_symlink("/usr", h / "USR");
  fs::create_symlink("SUB/IN.TXT", h / "INLINK.TXT");
  fs::create_symlink("SUB", h / "INDIR");
  // A relative target counts from the link's own directory, so this one climbs out of the drive's
  // root to its neighbour.
  fs::create_symlink("../elsewhere", h / "OUT");
  // Points at itself and so can never be resolved; like the broken link below, it is expected to
  // count as leading out.
  fs::create_symlink("LOOP", h / "LOOP");
  fs::create_symlink("/nonexistent", h / "BROKEN");
  Drive d;
  d.letter = 'H';
  d.root = h;
  Dos dos({d}, 7);
  for (auto [name, out] : {std::pair{"USR", true},
                           {"OUT", true},
                           {"LOOP", true},
                           {"BROKEN", true},
                           {"INLINK.TXT", false},
                           {"INDIR", false},
                           {"SUB", false}}) {
    // The same question is asked two ways, by host path with the drive's number (H is 7 when A is
    // 0) and by find record, and both must agree.
    EXPECT_EQ(dos.leadsOut(7, (h / name).string()), out) << name;
    std::string rec;
    ASSERT_EQ(dos.findFirst(std::string("H:\\") + name, 0x37, rec), kOk) << name;
    EXPECT_EQ(dos.foundLeadsOut(rec), out) << name;
  }
}

}  // namespace
}  // namespace crv
