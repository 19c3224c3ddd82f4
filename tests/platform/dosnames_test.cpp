#include "platform/dosnames.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Awkward host names and the 8.3 names they are listed under.
TEST(DosNames, AliasesOfAwkwardHostNames) {
  struct Case {
    const char* host;
    const char* alias;
  } cases[] = {
      {"README", "README"},          // valid names claim themselves ...
      {"a.b.c", "AB~1.C"},           // embedded dots dropped, extension from the last
      {"a+b.txt", "A_B~1.TXT"},      // forbidden characters replaced
      {"nul.txt", "NUL~1.TXT"},      // a device name is never a file's name
      {".bashrc", "BASHRC~1"},       // leading dots dropped
      {"readme", "README~1"},        // ... and the later one of a case-only pair gets an alias
      {"readme.txt", "README.TXT"},  // lower case alone is fine
      {"test [x]", "TEST_X~1"},      // blanks dropped, brackets replaced
      {"trail ", "TRAIL~1"},         // a trailing blank
      {"trail.", "TRAIL~2"},         // a trailing dot
      {"\xc3\xa9t\xc3\xa9.txt", "\x90T\x90.TXT"},    // "été": CP437 has É
      {"\xf0\x9f\x98\x80", "_~1"},                   // an emoji has no CP437 byte
      {"\xe6\x97\xa5\xe6\x9c\xac.doc", "__~1.DOC"},  // nor does Japanese
      {"longfilename.text", "LONGFI~1.TEX"},
  };
  std::vector<std::string> hosts;
  for (auto& c : cases) hosts.push_back(c.host);
  std::sort(hosts.begin(), hosts.end());
  auto aliases = makeAliases(hosts);
  for (auto& c : cases) {
    size_t i = std::find(hosts.begin(), hosts.end(), c.host) - hosts.begin();
    EXPECT_EQ(aliases[i], c.alias) << c.host;
    EXPECT_TRUE(isValid83(aliases[i])) << aliases[i];
  }
  std::sort(aliases.begin(), aliases.end());
  EXPECT_EQ(std::adjacent_find(aliases.begin(), aliases.end()), aliases.end()) << "aliases repeat";
}

TEST(DosNames, CrowdedAliasesFallBackToHashesAndStayUnique) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 40; ++i) hosts.push_back("long name number " + std::to_string(i) + ".txt");
  std::sort(hosts.begin(), hosts.end());
  auto aliases = makeAliases(hosts);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(aliases[n - 1], "LONGNA~" + std::to_string(n) + ".TXT");
  EXPECT_NE(aliases[4].find('~'), std::string::npos);
  EXPECT_EQ(aliases[4].substr(0, 2), "LO");
  for (auto& a : aliases) EXPECT_TRUE(isValid83(a)) << a;
  auto sorted = aliases;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(makeAliases(hosts), aliases) << "same listing, same aliases";
}

TEST(DosNames, AValidNameLaterInTheListingKeepsItsOwnName) {
  // "FOO~1.TXT" is a real host name: the long name must not take it.
  std::vector<std::string> hosts = {"FOO~1.TXT", "foo bar.txt"};
  std::sort(hosts.begin(), hosts.end());
  auto aliases = makeAliases(hosts);
  EXPECT_EQ(aliases[0], "FOO~1.TXT");
  EXPECT_EQ(aliases[1], "FOOBAR~1.TXT");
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
