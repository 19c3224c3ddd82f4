/*
 * Checks how a command line is cut up, using tables of inputs and exact results on plain strings,
 * with no machine or drives set up. parseCommandLine separates a line at its bars and takes out
 * the redirections, leaving each tail with its blanks. Such a tail can then be cut in two ways:
 * splitArguments breaks at DOS separators and switches, tailToArgv at blanks alone.
 */
#include <gtest/gtest.h>

#include "platform/prompt/command.h"

namespace crv {
namespace {

struct ParseCase {
  const char* line;
  // Each part lists the command word, tail, input file, output file and whether output is
  // appended; a blank line gives no parts.
  std::vector<CommandPart> parts;
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, SplitsLikeDos) {
  const ParseCase& c = GetParam();
  // Whole parts are compared, so one blank gained or lost in a tail fails the case.
  EXPECT_EQ(parseCommandLine(c.line), c.parts) << c.line;
}

// Taking out a redirection leaves the blank before it: "copy a+b c >nul" gives the tail " a+b c ".
// A slash, dot or backslash can end the command word without a blank, as in "dir/w" and "cd..",
// yet "crvap.exe" and "c:\crv310\crvrv" stay whole.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    testing::Values(
        ParseCase{"", {}}, ParseCase{"   ", {}}, ParseCase{"dir", {{"dir", "", "", "", false}}},
        ParseCase{"  copy a+b c > nul", {{"copy", " a+b c ", "", "nul", false}}},
        ParseCase{"copy a+b c >nul", {{"copy", " a+b c ", "", "nul", false}}},
        ParseCase{"del x\\*.* > NUL:", {{"del", " x\\*.* ", "", "NUL:", false}}},
        ParseCase{"type a.txt >> log.txt", {{"type", " a.txt ", "", "log.txt", true}}},
        ParseCase{"dir > \"my list.txt\"", {{"dir", " ", "", "\"my list.txt\"", false}}},
        ParseCase{"sort<in.txt>out.txt", {{"sort", "", "in.txt", "out.txt", false}}},
        ParseCase{"dir/w", {{"dir", "/w", "", "", false}}},
        ParseCase{"backup c:\\ a: /s/f/l", {{"backup", " c:\\ a: /s/f/l", "", "", false}}},
        ParseCase{"cd..", {{"cd", "..", "", "", false}}},
        ParseCase{"cd\\dos", {{"cd", "\\dos", "", "", false}}},
        ParseCase{"echo.", {{"echo", ".", "", "", false}}},
        ParseCase{"crvap.exe 2- 4- 1992", {{"crvap.exe", " 2- 4- 1992", "", "", false}}},
        ParseCase{"CRVAP 2- 4- 1992", {{"CRVAP", " 2- 4- 1992", "", "", false}}},
        ParseCase{"c:\\crv310\\crvrv", {{"c:\\crv310\\crvrv", "", "", "", false}}},
        ParseCase{"d:", {{"d:", "", "", "", false}}},
        // Quotes are ordinary characters.
        ParseCase{"type \"a b\"", {{"type", " \"a b\"", "", "", false}}},
        // Shell syntax of other systems means nothing.
        ParseCase{"a.txt & echo pwned", {{"a.txt", " & echo pwned", "", "", false}}},
        ParseCase{"copy x;rm -rf ~ y", {{"copy", " x;rm -rf ~ y", "", "", false}}},
        ParseCase{"echo $(id) `id`", {{"echo", " $(id) `id`", "", "", false}}},
        ParseCase{"dir | sort > out",
                  {{"dir", " ", "", "", false}, {"sort", " ", "", "out", false}}},
        ParseCase{"type a|more", {{"type", " a", "", "", false}, {"more", "", "", "", false}}}));

struct SplitCase {
  const char* tail;
  std::vector<std::string> args;
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, ArgumentsAsInternalCommandsSeeThem) {
  EXPECT_EQ(splitArguments(GetParam().tail), GetParam().args) << GetParam().tail;
}

// Blanks, tabs, commas, semicolons and equals signs separate arguments and vanish, while a slash
// starts a new one and is kept: " a.txt/b c" gives "a.txt", "/b", "c". A quote left open runs to
// the end of the tail.
INSTANTIATE_TEST_SUITE_P(
    Tails, SplitTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"  a.txt   b.txt ", {"a.txt", "b.txt"}},
                    SplitCase{" /s/f", {"/s", "/f"}}, SplitCase{" a.txt/b c", {"a.txt", "/b", "c"}},
                    SplitCase{" x;rm -rf ~ y", {"x", "rm", "-rf", "~", "y"}},
                    SplitCase{" a,b=c\td", {"a", "b", "c", "d"}},
                    // a text in quotes is one argument,
                    // quotes kept, whatever it holds
                    SplitCase{" \"My Long Name.txt\" PROJ", {"\"My Long Name.txt\"", "PROJ"}},
                    SplitCase{" c:\\\"Program Files\"\\x /s", {"c:\\\"Program Files\"\\x", "/s"}},
                    SplitCase{" \"a;b, c/d\"/b", {"\"a;b, c/d\"", "/b"}},
                    SplitCase{" \"open end", {"\"open end"}}));

// Here "a;b" stays one argument, and the double blank inside quotes survives.
TEST(TailToArgv, SplitsOnBlanksOnlySoAJoinRebuildsTheTail) {
  EXPECT_EQ(tailToArgv(" 2- 4- 1992"), (std::vector<std::string>{"2-", "4-", "1992"}));
  EXPECT_EQ(tailToArgv(" a;b /x"), (std::vector<std::string>{"a;b", "/x"}));
  EXPECT_EQ(tailToArgv(" \"a  b.txt\" /x"), (std::vector<std::string>{"\"a  b.txt\"", "/x"}));
  EXPECT_TRUE(tailToArgv("   ").empty());
}

TEST(NulDevice, AnyCaseWithOrWithoutColon) {
  for (const char* n : {"nul", "NUL", "Nul:", "NUL:"}) EXPECT_TRUE(isNulDevice(n)) << n;
  // An empty name must not match, since an empty file field means no redirection.
  for (const char* n : {"null", "nul.txt", "nu", "", "NUL::"}) EXPECT_FALSE(isNulDevice(n)) << n;
}

}  // namespace
}  // namespace crv
