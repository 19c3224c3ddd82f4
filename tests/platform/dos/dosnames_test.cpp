#include "platform/dos/dosnames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

namespace crv {
namespace {

TEST(DosNames, Valid83) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"README", true},     {"README.TXT", true}, {"A.B", true},        {"12345678.123", true},
      {"123456789", false}, {"A.1234", false},    {"readme", false},    {"A.B.C", false},
      {"A B", false},       {"A+B", false},       {"A[1]", false},      {".", false},
      {"..", false},        {"A.", false},        {".A", false},        {"NUL", false},
      {"NUL.TXT", false},   {"CON", false},       {"CONFIG.SYS", true}, {"\x90.TXT", true},
      {"~$X", true},        {"A\\B", false},      {"", false},          {"LPT1.DOC", false},
  };
  for (auto& c : cases) EXPECT_EQ(isValid83(c.name), c.valid) << c.name;
}

TEST(DosNames, DeviceNames) {
  EXPECT_EQ(deviceName("nul"), "NUL");
  EXPECT_EQ(deviceName("Nul.txt"), "NUL");
  EXPECT_EQ(deviceName("CON"), "CON");
  EXPECT_EQ(deviceName("NULL"), "");
  EXPECT_EQ(deviceName("CONFIG.SYS"), "");
}

// Awkward host names and the 8.3 names they are listed under: a valid name
// is itself; any other is a stem of its own, "~", three hash characters and
// its extension.
TEST(DosNames, AliasesOfAwkwardHostNames) {
  struct Case {
    const char* host;
    const char* stem;  // nullptr: the alias is the name itself
    const char* ext;
  } cases[] = {
      {"README", nullptr, ""},      // valid names claim themselves ...
      {"a.b.c", "AB", ".C"},        // embedded dots dropped, extension from the last
      {"a+b.txt", "A_B", ".TXT"},   // forbidden characters replaced
      {"nul.txt", "NUL", ".TXT"},   // a device name is never a file's name
      {".bashrc", "BASH", ""},      // leading dots dropped
      {"readme", "READ", ""},       // ... and the case twin of a valid name gets an alias
      {"readme.txt", nullptr, ""},  // lower case alone is fine
      {"test [x]", "TEST", ""},     // blanks dropped, brackets replaced
      {"trail ", "TRAI", ""},       // a trailing blank
      {"trail.", "TRAI", ""},       // a trailing dot
      {"\xc3\xa9t\xc3\xa9.txt", nullptr, ""},          // "été": CP437 has É
      {"\xf0\x9f\x98\x80", "_", ""},                   // an emoji has no CP437 byte
      {"\xe6\x97\xa5\xe6\x9c\xac.doc", "__", ".DOC"},  // nor does Japanese
      {"longfilename.text", "LONG", ".TEX"},
  };
  std::vector<std::string> hosts;
  for (auto& c : cases) hosts.push_back(c.host);
  auto aliases = makeAliases(hosts);
  for (size_t i = 0; i < hosts.size(); ++i) {
    const Case& c = cases[i];
    const std::string& a = aliases[i];
    EXPECT_TRUE(isValid83(a)) << a;
    if (!c.stem) {
      EXPECT_EQ(a, hostToCp437Upper(c.host)) << c.host;
      continue;
    }
    std::string stem = c.stem;
    ASSERT_EQ(a.size(), stem.size() + 4 + std::string(c.ext).size()) << c.host << " " << a;
    EXPECT_EQ(a.substr(0, stem.size() + 1), stem + "~") << c.host;
    EXPECT_EQ(a.substr(stem.size() + 4), c.ext) << c.host;
  }
  EXPECT_EQ(hostToCp437Upper("\xc3\xa9t\xc3\xa9.txt"), "\x90T\x90.TXT");
  std::sort(aliases.begin(), aliases.end());
  EXPECT_EQ(std::adjacent_find(aliases.begin(), aliases.end()), aliases.end()) << "aliases repeat";
}

// Two host names of one directory whose level-1 aliases meet.
std::pair<std::string, std::string> meetingNames() {
  std::unordered_map<std::string, std::string> seen;
  for (int i = 0;; ++i) {
    std::string host = "long name " + std::to_string(i) + ".txt";
    auto [it, fresh] = seen.emplace(naturalAlias(host), host);
    if (!fresh) return {it->second, host};
  }
}

// An alias depends on its own name only: whatever else the directory holds
// (names added, names removed, any order), a name that is not contested
// keeps its alias, and no alias ever names two different host names, but
// for the one two names meet on, which names only one of them at a time.
TEST(DosNames, AliasesStayWithTheirNamesWhateverTheDirectoryHolds) {
  std::vector<std::string> pool;
  std::unordered_map<std::string, int> natural;
  for (int i = 0; pool.size() < 300; ++i) {
    std::string host = "Long File Name " + std::to_string(i) + ".txt";
    if (++natural[naturalAlias(host)] == 1) pool.push_back(host);
  }
  auto [x, y] = meetingNames();
  const std::string met = naturalAlias(x);
  pool.push_back(x);
  pool.push_back(y);
  pool.push_back("LONG~000.TXT");  // a real 8.3 name of the hashed form
  std::mt19937 rng(12);
  std::unordered_map<std::string, std::string> owner;  // alias -> the host name it meant
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> dir;
    for (auto& p : pool)
      if (rng() % 3 == 0) dir.push_back(p);
    std::shuffle(dir.begin(), dir.end(), rng);
    bool contested = false;
    auto aliases = makeAliases(dir, &contested);
    bool meet = std::count(dir.begin(), dir.end(), x) && std::count(dir.begin(), dir.end(), y);
    EXPECT_EQ(contested, meet);
    for (size_t i = 0; i < dir.size(); ++i) {
      if (meet) {
        EXPECT_NE(aliases[i], met);
      }
      if (aliases[i] == met) continue;
      auto [it, fresh] = owner.emplace(aliases[i], dir[i]);
      EXPECT_EQ(it->second, dir[i]) << "alias " << aliases[i] << " moved";
      if (dir[i] != x && dir[i] != y) {
        EXPECT_EQ(aliases[i], naturalAlias(dir[i]));
      }
    }
  }
}

TEST(DosNames, NamesThatMeetOnAnAliasBothLeaveIt) {
  auto [x, y] = meetingNames();
  const std::string met = naturalAlias(x);
  bool contested = false;
  auto both = makeAliases({x, y, "other.txt"}, &contested);
  EXPECT_TRUE(contested);
  EXPECT_NE(both[0], met);
  EXPECT_NE(both[1], met);
  EXPECT_NE(both[0], both[1]);
  EXPECT_EQ(both[0].substr(0, 5), "LON~2") << both[0];
  EXPECT_EQ(both[2], "OTHER.TXT");
  EXPECT_EQ(makeAliases({y, x})[0], both[1]) << "the order of the listing does not matter";
  EXPECT_EQ(makeAliases({x})[0], met) << "alone again, it has its own";
}

TEST(DosNames, CaseTwinsNeverTakeEachOthersName) {
  EXPECT_EQ(makeAliases({"abc.txt"})[0], "ABC.TXT");
  auto exact = makeAliases({"abc.txt", "ABC.TXT"});
  EXPECT_EQ(exact[1], "ABC.TXT") << "the name that is its own 8.3 name keeps it";
  EXPECT_NE(exact[0], "ABC.TXT");
  bool contested = false;
  auto twins = makeAliases({"abc.txt", "Abc.txt"}, &contested);
  EXPECT_TRUE(contested);
  EXPECT_NE(twins[0], "ABC.TXT");
  EXPECT_NE(twins[1], "ABC.TXT");
  EXPECT_NE(twins[0], twins[1]);
}

TEST(DosNames, AValidNameKeepsItsOwnNameBeforeAnyAlias) {
  // A real host name of the hashed form: the long name must not take it.
  const std::string longName = "foo bar.txt";
  const std::string own = naturalAlias(longName);
  auto aliases = makeAliases({longName, own});
  EXPECT_EQ(aliases[1], own);
  EXPECT_NE(aliases[0], own);
  EXPECT_TRUE(isValid83(aliases[0]));
}

// Only a-z change: the code page's letters above 127 (\x84 is a-umlaut, \x8E
// its capital) and the characters next to the letters stay.
TEST(DosNames, UpperCasingAsDosDoesIt) {
  struct {
    std::string text, upper;
  } cases[] = {{"autoexec.bat", "AUTOEXEC.BAT"},
               {"c:\\work\\x", "C:\\WORK\\X"},
               {"`az{@AZ[", "`AZ{@AZ["},
               {"m\x84rz", "M\x8ERZ"},
               // the code page's small letters: to their capitals, or the
               // plain letter where 437 has no capital; Greek and the
               // capitals themselves stay
               {"caf\x82", "CAF\x90"},
               {"\x81\x86\x87\x91\x94\xA4", "\x9A\x8F\x80\x92\x99\xA5"},
               {"\x83\x85\x88\x8A\x8B\x93\x96\x98\xA0\xA3", "AAEEIOUYAU"},
               {"\xE1\x8E\x90\xE0", "\xE1\x8E\x90\xE0"},
               {"", ""}};
  for (auto& c : cases) EXPECT_EQ(dosUpper(c.text), c.upper) << c.text;
}

TEST(DosNames, Truncate83) {
  EXPECT_EQ(truncate83("longfilename.text"), "LONGFILE.TEX");
  EXPECT_EQ(truncate83("new.txt"), "NEW.TXT");
  EXPECT_EQ(truncate83("a.b.c"), "A.B");
  EXPECT_EQ(truncate83("name."), "NAME");
}

TEST(DosNames, FieldWiseWildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "A.TXT", true},       {"*.*", "README", true},     {"*.TXT", "A.TXT", true},
      {"*.TXT", "A.DOC", false},    {"A?.TXT", "A.TXT", true},   {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false}, {"*", "README", true},       {"*", "A.TXT", false},
      {"AB*.C", "ABCDEF.C", true},  {"*X.TXT", "ABC.TXT", true},  // "*" fills its whole field
      {"???.*", "ABCD.E", false},   {"README", "README", true},  {"README", "README.TXT", false},
      {"*.*", ".", true},           {"*.*", "..", true},         {"*.T?T", "A.TXT", true},
      {"*.", "README", true},       {"*.", "A.TXT", false},
  };
  for (auto& c : cases)
    EXPECT_EQ(wildMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace crv
