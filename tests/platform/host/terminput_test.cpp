#include "platform/host/terminput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace crv {
namespace {

// Events written compactly so that a table row reads like the keys:
// "c65" character 65, "x72" extended key with scan code 72, "alt:f",
// "tap" (the Alt tap), "m:row,col,buttons", "w:notches", "lost:buttons still down".
std::string describe(const std::vector<InputEvent>& evs) {
  std::string out;
  for (const InputEvent& e : evs) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case InputEvent::kKey:
        if (e.key.size() == 2 && e.key[0] == '\0') {
          out += "x" + std::to_string(static_cast<uint8_t>(e.key[1]));
        } else {
          out += "c" + std::to_string(static_cast<uint8_t>(e.key[0]));
        }
        break;
      case InputEvent::kAltLetter:
        out += std::string("alt:") + e.letter;
        break;
      case InputEvent::kAltTap:
        out += "tap";
        break;
      case InputEvent::kMouse:
        out += "m:" + std::to_string(e.row) + "," + std::to_string(e.col) + "," +
               std::to_string(e.buttons);
        break;
      case InputEvent::kWheel:
        out += "w:" + std::to_string(e.buttons);
        break;
      case InputEvent::kButtonsLost:
        out += "lost:" + std::to_string(e.buttons);
        break;
    }
  }
  return out;
}

struct Case {
  std::string bytes;
  std::string events;
};

// Feed every case whole, then byte by byte: a sequence split across reads
// must give the same events, and nothing may be left waiting.
void runTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    TermInput whole;
    whole.feed(c.bytes);
    EXPECT_EQ(describe(whole.take()), c.events) << testing::PrintToString(c.bytes);
    EXPECT_FALSE(whole.pending()) << testing::PrintToString(c.bytes);

    TermInput split;
    std::vector<InputEvent> evs;
    for (char b : c.bytes) {
      split.feed(std::string_view(&b, 1));
      for (auto& e : split.take()) evs.push_back(e);
    }
    EXPECT_EQ(describe(evs), c.events) << "byte by byte: " << testing::PrintToString(c.bytes);
  }
}

TEST(TermInput, PlainKeys) {
  runTable({
      {"a", "c97"},
      {"Az 9", "c65 c122 c32 c57"},
      {"\r", "c13"},
      {"\n", "c10"},  // Ctrl+Enter on most terminals
      {"\t", "c9"},
      {"\x7f", "c8"},
      {"\x08", "c8"},
      {"\x03", "c3"},  // Ctrl+C is a key, not a signal
      {std::string("\0", 1), "x3"},
      {"\xc3\xa9", "c130"},      // é
      {"\xe2\x94\x80", "c196"},  // ─
      {"\xe2\x98\xba", "c1"},    // ☺ stands for byte 1
      {"\xe2\x82\xac", ""},      // € has no PC byte
      {"\xff"
       "a",
       "c97"},  // a stray byte is dropped, the key after it kept
  });
}

TEST(TermInput, CursorAndEditingKeys) {
  runTable({
      {"\x1b[A", "x72"},
      {"\x1b[B", "x80"},
      {"\x1b[C", "x77"},
      {"\x1b[D", "x75"},
      {"\x1bOA", "x72"},
      {"\x1bOD", "x75"},
      {"\x1b[H", "x71"},
      {"\x1b[F", "x79"},
      {"\x1bOH", "x71"},
      {"\x1bOF", "x79"},
      {"\x1b[1~", "x71"},
      {"\x1b[4~", "x79"},
      {"\x1b[7~", "x71"},
      {"\x1b[8~", "x79"},
      {"\x1b[5~", "x73"},
      {"\x1b[6~", "x81"},
      {"\x1b[2~", "x82"},
      {"\x1b[3~", "x83"},
      {"\x1b[Z", "x15"},
      // xterm modifiers: 5 Ctrl, 3 Alt, 2 Shift
      {"\x1b[1;5D", "x115"},
      {"\x1b[1;5C", "x116"},
      {"\x1b[1;5A", "x141"},
      {"\x1b[1;5B", "x145"},
      {"\x1b[1;3A", "x152"},
      {"\x1b[1;2A", "x72"},
      {"\x1b[1;5H", "x119"},
      {"\x1b[1;5F", "x117"},
      {"\x1b[5;5~", "x132"},
      {"\x1b[6;5~", "x118"},
      {"\x1b[3;5~", "x147"},
      // rxvt: SS3 a-d are Ctrl+arrows, the final byte carries the modifier
      {"\x1bOa", "x141"},
      {"\x1bOb", "x145"},
      {"\x1bOc", "x116"},
      {"\x1bOd", "x115"},
      {"\x1b[a", "x72"},
      {"\x1b[3^", "x147"},
      {"\x1b[2$", "x82"},
  });
}

TEST(TermInput, FunctionKeys) {
  runTable({
      {"\x1bOP", "x59"},      {"\x1bOQ", "x60"},     {"\x1bOR", "x61"},
      {"\x1bOS", "x62"},      {"\x1b[15~", "x63"},   {"\x1b[17~", "x64"},
      {"\x1b[18~", "x65"},    {"\x1b[19~", "x66"},   {"\x1b[20~", "x67"},
      {"\x1b[21~", "tap"},  // F10 stands for Alt pressed and released alone
      {"\x1b[23~", "x133"},   {"\x1b[24~", "x134"},  {"\x1b[11~", "x59"},
      {"\x1b[14~", "x62"},                         // rxvt and old xterm F1-F4
      {"\x1b[[A", "x59"},     {"\x1b[[E", "x63"},  // Linux console F1, F5
      {"\x1b[1;2P", "x84"},   {"\x1b[1;5P", "x94"},  {"\x1b[1;3P", "x104"},
      {"\x1bO2P", "x84"},     {"\x1b[21;2~", "x93"}, {"\x1b[21;5~", "x103"},
      {"\x1b[24;5~", "x138"}, {"\x1b[25~", "x86"},  // rxvt Shift+F3
      {"\x1b[34~", "x93"},    {"\x1b[P", "x59"},
  });
}

TEST(TermInput, CtrlEnterAndKittyKeys) {
  runTable({
      {"\x1b[13;5u", "c10"},
      {"\x1b[27;5;13~", "c10"},
      {"\x1b[13u", "c13"},
      {"\x1b[13;2u", "c13"},
      {"\x1b[27u", "c27"},
      {"\x1b[9;2u", "x15"},
      {"\x1b[127;5u", "c127"},
      {"\x1b[97;5u", "c1"},
      {"\x1b[102;3u", "alt:f"},
      {"\x1b[27;3;120~", "alt:x"},
      {"\x1b[97;2u", "c65"},
      {"\x1b[57414;5u", "c10"},
      {"\x1b[97:65;5u", "c1"},  // sub-parameters are skipped
  });
}

TEST(TermInput, AltKeysAndEscape) {
  runTable({
      {"\x1b"
       "f",
       "alt:f"},
      {"\x1b"
       "F",
       "alt:F"},
      {"\x1b"
       "1",
       "x120"},
      {"\x1b"
       "0",
       "x129"},
      {"\x1b\r", "c27 c13"},
      {"\x1b\x1b[A", "c27 x72"},
  });
}

TEST(TermInput, UnknownSequencesTypeNothing) {
  runTable({
      {"\x1b[I", ""},      // focus in
      {"\x1b[?1;2c", ""},  // a device attributes reply
      {"\x1b[99~", ""},
      {"\x1b[201~", ""},                                // a paste end without its start
      {"\x1b[1;5\rx", "c13 c120"},                      // a control byte breaks the sequence off
      {"\x1b[" + std::string(100, '1') + "~a", "c97"},  // overlong
  });
}

TEST(TermInput, Mouse) {
  runTable({
      {"\x1b[<0;10;1M", "m:1,10,1"},
      {"\x1b[<0;10;1M\x1b[<32;11;2M\x1b[<0;12;3m", "m:1,10,1 m:2,11,1 m:3,12,0"},
      {"\x1b[<2;80;25M\x1b[<2;80;25m", "m:25,80,2 m:25,80,0"},
      {"\x1b[<1;3;4M", "m:4,3,4"},
      {"\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m", "m:1,1,1 m:1,1,3 m:1,1,2"},
      {"\x1b[M !!\x1b[M#!!", "m:1,1,1 m:1,1,0"},  // X10: press left, release at 1,1
      {"\x1b[M \x90!", "m:1,112,1"},
      {"\x1b[<64;5;5M\x1b[<65;5;5M\x1b[<65;5;5M", "w:-1 w:1 w:1"},  // the wheel
      {"\x1b[<66;5;5M\x1b[<64;5;5m", ""},  // tilted sideways; an SGR release form
  });
}

// A release the terminal never sent: a key, a focus-out or a new press of
// the same button lets go of what it held, without a release of its own.
TEST(TermInput, LostReleasesLetTheButtonsGo) {
  const std::string press = "\x1b[<0;60;20M";
  runTable({
      {press + "\x1b[O", "m:20,60,1 lost:0"},
      {press + "a", "m:20,60,1 lost:0 c97"},
      {press + "\x1b"
               "f",
       "m:20,60,1 lost:0 alt:f"},
      {press + "\x1b[21~", "m:20,60,1 lost:0 tap"},
      {press + "\x1b[<0;5;6M\x1b[<0;5;6m", "m:20,60,1 lost:0 m:6,5,1 m:6,5,0"},
      {press + "\x1b[<2;1;1M\x1b[<0;2;2M", "m:20,60,1 m:1,1,3 lost:2 m:2,2,3"},
      {press + "\x1b[<35;7;7M", "m:20,60,1 lost:0 m:7,7,0"},  // motion with no button
      {press + "\x1b[<32;61;20M\x1b[<0;61;20m"
               "a",
       "m:20,60,1 m:20,61,1 m:20,61,0 c97"},
      {"\x1b[Oa", "c97"},  // nothing held: nothing lost
  });
}

TEST(TermInput, BracketedPasteIsTypedText) {
  runTable({
      {"\x1b[200~ab\x1b[201~", "c97 c98"},
      {"\x1b[200~a\r\nb\nc\rd\x1b[201~", "c97 c13 c98 c13 c99 c13 c100"},
      {"\x1b[200~\xc3\xa9\t\x1b[A\x07\x1b[201~x", "c130 c9 c91 c65 c120"},
      {"\x1b[200~\x1b"
       "f\x1b[201~",
       "c102"},  // no Alt inside a paste
  });
}

TEST(TermInput, LoneEscapeWaitsForTheDelay) {
  TermInput in;
  in.feed("\x1b");
  EXPECT_EQ(describe(in.take()), "");
  EXPECT_TRUE(in.pending());
  in.expire();
  EXPECT_EQ(describe(in.take()), "c27");
  EXPECT_FALSE(in.pending());

  // ESC then a letter after the delay: Esc, then the letter alone.
  in.feed("\x1b");
  in.expire();
  in.feed("f");
  EXPECT_EQ(describe(in.take()), "c27 c102");

  // A sequence cut off by the delay is dropped, not typed.
  in.feed("\x1b[1;5");
  EXPECT_TRUE(in.pending());
  in.expire();
  in.feed("x");
  EXPECT_EQ(describe(in.take()), "c120");

  // A partial UTF-8 character waits, then completes.
  in.feed("\xe2\x94");
  EXPECT_TRUE(in.pending());
  in.feed("\x80");
  EXPECT_EQ(describe(in.take()), "c196");

  // ESC O alone is Alt+Shift+O once the delay has passed.
  in.feed("\x1bO");
  in.expire();
  EXPECT_EQ(describe(in.take()), "alt:O");
}

TEST(TermInput, PasteSurvivesTheDelayUntilItsEnd) {
  TermInput in;
  in.feed("\x1b[200~ab\x1b[20");
  EXPECT_FALSE(in.pending());  // no delay runs inside a paste
  in.expire();
  in.feed("1~c");
  EXPECT_EQ(describe(in.take()), "c97 c98 c99");
}

// A paste whose end marker never comes ends once it has been quiet for
// kPasteIdleMs (a "" part stands for that pause, after which the backend
// calls endPaste): the keys after it are decoded again, never typed as text
// or swallowed.
TEST(TermInput, APasteWithoutItsEndEndsAfterAPause) {
  struct PasteCase {
    std::vector<std::string> parts;
    std::string events;
  } cases[] = {
      {{"\x1b[200~ab", "", "\x1b[A"}, "c97 c98 x72"},         // an arrow
      {{"\x1b[200~a", "", "\x1b[15~\x1bOQ"}, "c97 x63 x60"},  // F5, F2
      {{"\x1b[200~a", "",
        "\x1b"
        "f"},
       "c97 alt:f"},                                            // Alt+F opens the File menu again
      {{"\x1b[200~a\x1b[A", "", "\x1b[B"}, "c97 c91 c65 x80"},  // inside, the arrow was text
      {{"\x1b[200~a\x1b[20", "", "x"}, "c97 c120"},   // a cut marker is dropped, not typed
      {{"\x1b[200~a\x1b", "", "x"}, "c97 c27 c120"},  // a lone ESC is the Esc key
      {{"\x1b[200~a", "", "\x1b[201~b"}, "c97 c98"},  // the late marker means nothing
      {{"\x1b[200~a", "", "\x1b[200~b\x1b[201~\x1b[A"}, "c97 c98 x72"},  // a new paste
      {{"\x1b[200~a", "b", "\x1b[201~\x1b[A"}, "c97 c98 x72"},           // no pause: one paste
  };
  for (const PasteCase& c : cases) {
    TermInput in;
    for (const std::string& part : c.parts) {
      if (part.empty()) {
        EXPECT_TRUE(in.inPaste()) << testing::PrintToString(c.parts);
        in.endPaste();
      } else {
        in.feed(part);
      }
    }
    in.expire();
    EXPECT_EQ(describe(in.take()), c.events) << testing::PrintToString(c.parts);
    EXPECT_FALSE(in.inPaste()) << testing::PrintToString(c.parts);
    EXPECT_FALSE(in.pending()) << testing::PrintToString(c.parts);
  }
}

// However long, a paste is text up to its end marker, in reads of any size:
// its line ends stay Enter and its escapes text, however many megabytes a
// user pastes, and the keys after it are keys.
TEST(TermInput, ALongPasteStaysAPasteToItsEnd) {
  TermInput in;
  in.feed("\x1b[200~");
  const std::string line = "line\x1b[A\n";
  size_t fed = 0;
  for (int i = 0; i < 40'000; ++i, fed += line.size()) in.feed(line);
  in.feed("\x1b[201~\x1b[A");
  ASSERT_GT(fed, 256u * 1024);
  std::vector<InputEvent> evs = in.take();
  ASSERT_EQ(evs.size(), 40'000u * 7 + 1);
  for (size_t i = 0; i + 1 < evs.size(); i += 7)
    ASSERT_EQ(describe({evs.begin() + i, evs.begin() + i + 7}), "c108 c105 c110 c101 c91 c65 c13")
        << "at key " << i;
  EXPECT_EQ(evs.back().key, keys::ext(keys::kUp));
}

// The headless backend ends the paste as the terminal backend does: once the
// clock has run past kPasteIdleMs with no bytes, an arrow is an arrow.
TEST(TermInput, TheBackendEndsAQuietPasteOnTheClock) {
  test::TestMachine t;
  t.backend.terminal("\x1b[200~ab").advance(kPasteIdleMs - 1).terminal("c\x1b[A");
  t.backend.advance(kPasteIdleMs).terminal("\x1b[B");
  std::vector<Key> got;
  for (int i = 0; i < 6; ++i) got.push_back(t.m.waitKey());
  // Within the pause the paste goes on: its arrow is the text "[A".
  std::vector<Key> want = {"a", "b", "c", "[", "A", keys::ext(keys::kDown)};
  EXPECT_EQ(got, want);
}

// A paste far larger than the keyboard buffer, read in one go, reaches the
// program whole: what does not fit waits until the program has read keys,
// and the keys typed after it come after it.
TEST(TermInput, APasteLargerThanTheKeyboardArrivesWhole) {
  test::TestMachine t;
  std::string text;
  for (int i = 0; text.size() < 100 * 1024; ++i) text += "line " + std::to_string(i) + "\r";
  t.backend.terminal("\x1b[200~" + text + "\x1b[201~").terminal("\x1b[A");
  std::string got;
  for (size_t i = 0; i < text.size(); ++i) {
    const Key k = t.m.waitKey();
    ASSERT_EQ(k.size(), 1u) << "at " << i;
    got += k;
  }
  EXPECT_EQ(got, text);
  EXPECT_EQ(t.m.waitKey(), keys::ext(keys::kUp));
}

// Alt+letter reaches the keyboard behind a type-ahead flush, the Alt tap
// only sets the bit, and mouse reports reach the driver.
TEST(TermInput, DeliverFeedsKeyboardAndMouse) {
  test::TestMachine t;
  TermInput in;
  in.feed(
      "q\x1b"
      "f\x1b[<0;9;3M");
  for (const InputEvent& e : in.take()) deliver(t.m, e);
  EXPECT_TRUE(t.m.keyboard.shift17() & Keyboard::kAltBit);
  t.m.keyboard.flush();
  EXPECT_EQ(t.m.keyboard.pop(), Key("f"));
  EXPECT_TRUE(t.m.keyboard.empty());
  EXPECT_EQ(t.m.mouse.buttons(), 1);
  EXPECT_EQ(t.m.mouse.row(), 3);
  EXPECT_EQ(t.m.mouse.col(), 9);

  in.feed("\x1b[<0;120;40M");  // beyond the screen of a larger terminal
  for (const InputEvent& e : in.take()) deliver(t.m, e);
  EXPECT_EQ(t.m.mouse.row(), 25);
  EXPECT_EQ(t.m.mouse.col(), 80);

  in.feed("\x1b[<65;9;3M\x1b[<65;9;3M");  // two notches of the wheel, counted until read
  for (const InputEvent& e : in.take()) deliver(t.m, e);
  EXPECT_EQ(t.m.mouse.takeWheel(), 2);
  EXPECT_EQ(t.m.mouse.takeWheel(), 0);

  in.feed("\x1b[21~");
  for (const InputEvent& e : in.take()) deliver(t.m, e);
  EXPECT_TRUE(t.m.keyboard.shift17() & Keyboard::kAltBit);
  EXPECT_TRUE(t.m.keyboard.empty());

  // The F10 let go of the button held since the press beyond the screen,
  // and no release was counted for it.
  EXPECT_EQ(t.m.mouse.buttons(), 0);
  int fn = 6, b = 0, c = 0, d = 0;
  t.m.mouse.call(fn, b, c, d);
  EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Shift and Ctrl held with a navigation key reach the shift-state byte while
// the program handles that key (Shift+arrows mark text), and every key
// carries the bytes the terminal sent, for the key tester.
TEST(TermInput, ShiftKeysHeldWithNavigationKeys) {
  struct Case {
    std::string bytes;
    int scan;
    uint8_t shift;
  } cases[] = {
      {"\x1b[1;2D", 75, 0x02},  {"\x1b[1;2C", 77, 0x02}, {"\x1b[1;6C", 116, 0x06},
      {"\x1b[1;5C", 116, 0x04}, {"\x1b[1;2H", 71, 0x02}, {"\x1b[6;2~", 81, 0x02},
      {"\x1b[a", 72, 0x02},     {"\x1b[D", 75, 0x00},    {"\x1bOD", 75, 0x00},
  };
  for (const Case& c : cases) {
    TermInput in;
    in.feed(c.bytes);
    std::vector<InputEvent> evs = in.take();
    ASSERT_EQ(evs.size(), 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(evs[0].key, keys::ext(c.scan)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(evs[0].shift, c.shift) << testing::PrintToString(c.bytes);
    EXPECT_EQ(evs[0].raw, c.bytes);
  }
}

TEST(TermInput, TheShiftStateFollowsTheKeyBeingHandled) {
  test::TestMachine t;
  TermInput in;
  in.feed("\x1b[1;2Dx\x1b[D");
  for (const InputEvent& e : in.take()) deliver(t.m, e);
  Keyboard& k = t.m.keyboard;
  EXPECT_EQ(k.pop(), keys::ext(75));
  EXPECT_EQ(k.shift17() & 0x03, 0x02);
  EXPECT_EQ(k.lastRaw(), "\x1b[1;2D");
  EXPECT_EQ(k.pop(), Key("x"));
  EXPECT_EQ(k.shift17() & 0x03, 0);
  EXPECT_EQ(k.lastRaw(), "x");
  EXPECT_EQ(k.pop(), keys::ext(75));
  EXPECT_EQ(k.shift17() & 0x03, 0);
  // A key pushed without shift information leaves the state as it is (the
  // window backend keeps the real keys' state there itself).
  k.shift17() |= 0x01;
  k.push(keys::ext(72));
  EXPECT_EQ(k.pop(), keys::ext(72));
  EXPECT_EQ(k.shift17() & 0x03, 0x01);
}

}  // namespace
}  // namespace crv
