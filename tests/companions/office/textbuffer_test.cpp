#include "companions/office/textbuffer.h"

#include <gtest/gtest.h>

namespace crv::office {
namespace {

using M = TextBuffer::Move;

std::u32string u32(std::string_view s) {
  std::u32string out;
  for (char c : s) out += static_cast<char32_t>(static_cast<unsigned char>(c));
  return out;
}

std::string text(const TextBuffer& t) {
  std::string out;
  for (size_t n = 0; n < t.lineCount(); ++n) {
    if (n) out += '\n';
    for (char32_t c : t.line(n)) out += static_cast<char>(c);
  }
  return out;
}

// Plays keys: <L> <R> <U> <D> <H>ome <E>nd <T>op <B>ottom <W>ord right, <w>ord
// left, <S..> the same with Shift, <BS>, <DEL>, <CR>, <INS> overwrite, <C>opy,
// <X> cut, <V> paste, <Z> undo; anything else is typed.
void play(TextBuffer& t, std::string_view keys) {
  const std::pair<const char*, M> moves[] = {
      {"L", M::Left}, {"R", M::Right}, {"U", M::Up},     {"D", M::Down},      {"H", M::Home},
      {"E", M::End},  {"T", M::Top},   {"B", M::Bottom}, {"W", M::WordRight}, {"w", M::WordLeft}};
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '<') {
      t.type(static_cast<char32_t>(keys[i]));
      continue;
    }
    size_t end = keys.find('>', i);
    std::string k(keys.substr(i + 1, end - i - 1));
    i = end;
    bool shift = k.size() == 2 && k[0] == 'S';
    std::string name = shift ? k.substr(1) : k;
    bool done = false;
    for (auto& [n, m] : moves)
      if (name == n) t.move(m, shift), done = true;
    if (done) continue;
    if (k == "BS")
      t.backspace();
    else if (k == "DEL")
      t.deleteChar();
    else if (k == "CR")
      t.newline();
    else if (k == "INS")
      t.overwrite = !t.overwrite;
    else if (k == "C")
      t.copy();
    else if (k == "X")
      t.cut();
    else if (k == "V")
      t.paste();
    else if (k == "Z")
      t.undo();
    else
      ADD_FAILURE() << "no key " << k;
  }
}

TEST(TextBuffer, EditingCommands) {
  struct Case {
    const char *start, *keys, *result;
    TextPos cursor;
  } cases[] = {
      {"", "ab<CR>c", "ab\nc", {1, 1}},
      {"ab\ncd", "<D><H><BS>", "abcd", {0, 2}},   // rub out the line end
      {"ab\ncd", "<E><DEL>", "abcd", {0, 2}},     // delete the line end
      {"ab", "<L><L><L>", "ab", {0, 0}},          // nothing before the start
      {"ab\ncd", "<D><H><L>", "ab\ncd", {0, 2}},  // left wraps to the line above
      {"abc", "<INS>XY", "XYc", {0, 2}},          // overwrite
      {"ab", "<E><INS>c", "abc", {0, 3}},         // overwrite at the end appends
      {"hello world", "<W><SE>there", "hello there", {0, 11}},
      {"one\ntwo\nthree", "<SD><X><B><V>", "two\nthreeone\n", {2, 0}},
      {"abc", "<SR><SR><C><E><V>", "abcab", {0, 5}},
      {"abc", "<SE><BS>", "", {0, 0}},  // rub out a block
      {"x", "<E>abc<Z>", "x", {0, 1}},  // a typed run is one step
      {"ab", "<R><CR><Z>", "ab", {0, 1}},
      {"one\ntwo", "<SD><X><Z>", "one\ntwo", {1, 0}},  // back where the cut was made
      {"ab", "<E><BS><BS><Z><Z>", "ab", {0, 2}},
      {"abcdef\nab\nabcdef", "<E><D><D>", "abcdef\nab\nabcdef", {2, 6}},  // the column is kept
      {"abcdef\nab\nabcdef", "<E><D>", "abcdef\nab\nabcdef", {1, 2}},
      {"foo, bar baz", "<W><W>", "foo, bar baz", {0, 9}},
      {"foo, bar baz", "<E><w><w>", "foo, bar baz", {0, 5}},
      {"a\nb", "<B><T>", "a\nb", {0, 0}},
  };
  for (const Case& c : cases) {
    TextBuffer t = TextBuffer::fromBytes(c.start);
    play(t, c.keys);
    EXPECT_EQ(text(t), c.result) << c.start << " | " << c.keys;
    EXPECT_EQ(t.cursor(), c.cursor) << c.start << " | " << c.keys;
  }
}

TEST(TextBuffer, ModifiedUntilSaved) {
  TextBuffer t = TextBuffer::fromBytes("a");
  EXPECT_FALSE(t.modified());
  play(t, "<E>b");
  EXPECT_TRUE(t.modified());
  t.markSaved();
  EXPECT_FALSE(t.modified());
  play(t, "<R><R>");  // moving is no change
  EXPECT_FALSE(t.modified());
}

TEST(TextBuffer, FindWrapsAndMarksTheMatch) {
  TextBuffer t = TextBuffer::fromBytes("Alpha beta\r\nALPHA alpha");
  std::vector<TextPos> seen;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(t.find(U"alpha", false));
    seen.push_back(t.blockStart());
    EXPECT_EQ(t.blockText().size(), 5u);
  }
  EXPECT_EQ(seen, (std::vector<TextPos>{{0, 0}, {1, 0}, {1, 6}, {0, 0}}));

  t.moveTo({0, 0});
  ASSERT_TRUE(t.find(U"ALPHA", true));
  EXPECT_EQ(t.blockStart(), (TextPos{1, 0}));
  ASSERT_TRUE(t.find(U"alpha", false, true));  // back from there
  EXPECT_EQ(t.blockStart(), (TextPos{0, 0}));
  ASSERT_TRUE(t.find(U"alpha", false, true));  // and round the start
  EXPECT_EQ(t.blockStart(), (TextPos{1, 6}));

  TextPos before = t.cursor();
  EXPECT_FALSE(t.find(U"gamma", false));
  EXPECT_EQ(t.cursor(), before);
}

TEST(TextBuffer, ReplaceOneAndAll) {
  TextBuffer t = TextBuffer::fromBytes("cat cat\ncat");
  ASSERT_TRUE(t.find(U"cat", true));
  ASSERT_TRUE(t.replace(U"cat", U"dog", true));  // replaces the first, marks the next
  EXPECT_EQ(text(t), "dog cat\ncat");
  EXPECT_EQ(t.blockStart(), (TextPos{0, 4}));
  EXPECT_EQ(t.replaceAll(U"cat", U"cow", true), 2u);
  EXPECT_EQ(text(t), "dog cow\ncow");

  TextBuffer grow = TextBuffer::fromBytes("aXa");
  EXPECT_EQ(grow.replaceAll(U"a", U"aa", true), 2u);  // the new text is not searched again
  EXPECT_EQ(text(grow), "aaXaa");
}

TEST(TextBuffer, FilesGoOutAsTheyCameIn) {
  struct Case {
    const char* bytes;
    TextBuffer::Encoding encoding;
  } cases[] = {
      {"A\r\nB\r\n", TextBuffer::Encoding::Cp437},
      {"A\nB", TextBuffer::Encoding::Cp437},
      {"\x82t\xe9 \xc9\xcd\xbb", TextBuffer::Encoding::Cp437},  // accents and box lines
      {"caf\xc3\xa9\n\xe2\x82\xac 5\n", TextBuffer::Encoding::Utf8},
      {"\xc3(", TextBuffer::Encoding::Cp437},  // not UTF-8 after all
      {"text\r\n\x1a", TextBuffer::Encoding::Cp437},
      {"", TextBuffer::Encoding::Cp437},
      {"dos\r\nunix\nlast\r\n", TextBuffer::Encoding::Cp437},  // mixed ends stay mixed
      {"lone\rcr\r\r\n", TextBuffer::Encoding::Cp437},
      {"\xef\xbb\xbfmarked\r\n", TextBuffer::Encoding::Utf8},  // a byte order mark
  };
  for (const Case& c : cases) {
    TextBuffer t = TextBuffer::fromBytes(c.bytes);
    EXPECT_EQ(t.encoding(), c.encoding) << c.bytes;
    EXPECT_EQ(t.toBytes(), c.bytes);
  }
  TextBuffer cp = TextBuffer::fromBytes("\x82");
  EXPECT_EQ(cp.line(0), U"\u00e9");
  TextBuffer utf = TextBuffer::fromBytes("\xc3\xa9");
  for (TextBuffer* t : {&cp, &utf}) {
    t->move(M::End);
    t->type(TextBuffer::fromCp437(0x81));  // u with diaeresis, typed on the PC screen
  }
  EXPECT_EQ(cp.toBytes(), "\x82\x81");
  EXPECT_EQ(utf.toBytes(), "\xc3\xa9\xc3\xbc");
  EXPECT_EQ(TextBuffer::toCp437(U'\u20ac'), '?');  // no euro sign on the PC
}

// A change to one line changes only that line's bytes: the other lines'
// ends, the last line's end or its absence, the encoding and the mark stay.
TEST(TextBuffer, ChangingOneLineChangesOnlyThatLine) {
  struct {
    const char* bytes;
    const char* keys;  // played from the top
    const char* after;
  } cases[] = {
      {"one\r\ntwo\nthree", "<D><E>!", "one\r\ntwo!\nthree"},
      {"one\ntwo\r\nthree\n", "<D><E>!", "one\ntwo!\r\nthree\n"},
      {"\xef\xbb\xbf"
       "caf\xc3\xa9\r\nb\r\n",
       "<D>x",
       "\xef\xbb\xbf"
       "caf\xc3\xa9\r\nxb\r\n"},
      {"\x82t\xe9\r\n\xc9\xcd\r\n", "<D><E>!", "\x82t\xe9\r\n\xc9\xcd!\r\n"},
      // a new break takes the kind of the file's first one
      {"a\nb\r\nc", "<D><R><CR>", "a\nb\n\r\nc"},
      // joining two lines keeps the end of the second
      {"a\r\nb\nc\r\n", "<E><DEL>", "ab\nc\r\n"},
  };
  for (auto& c : cases) {
    TextBuffer t = TextBuffer::fromBytes(c.bytes);
    play(t, c.keys);
    EXPECT_EQ(t.toBytes(), c.after) << c.bytes;
  }
}

TEST(TextBuffer, WordWrapBreaksAfterBlanks) {
  EXPECT_EQ(TextBuffer::wrapPoints(u32("the quick brown fox"), 10), (std::vector<size_t>{10}));
  EXPECT_EQ(TextBuffer::wrapPoints(u32("abcdefghijklmnop"), 5), (std::vector<size_t>{5, 10, 15}));
  EXPECT_TRUE(TextBuffer::wrapPoints(u32("short"), 10).empty());
}

}  // namespace
}  // namespace crv::office
