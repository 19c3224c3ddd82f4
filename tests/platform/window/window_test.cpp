// The window backend on SDL's offscreen video driver and its file-writing
// audio driver: what reaches the window's pixels, the keys and the mouse as
// the programs see them, the speaker's tones, and closing.
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/pc/palette.h"
#include "platform/window/icon.h"
#include "platform/window/psffont.h"
#include "platform/window/scaler.h"
#include "platform/window/winkeys.h"

namespace crv {
namespace {

uint32_t vga(int colour) {
  return VgaText::argb(colour) & 0xFFFFFF;
}

// A window 720 x 400 (square pixels) on the offscreen driver, with its PC.
struct Window {
  ManualClock clock;
  WindowBackend backend;
  std::unique_ptr<Machine> m;

  explicit Window(WindowOptions o = quiet()) : backend(o) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    if (!backend.open(&error)) throw std::runtime_error(error);
    m = std::make_unique<Machine>(backend, clock);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  static WindowOptions quiet() {
    WindowOptions o;
    o.aspect = false;
    o.sound = false;
    return o;
  }
  // A pixel of the window as it was last shown, 0xRRGGBB.
  uint32_t pixel(int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(backend.window());
    Uint32 raw = 0;
    std::memcpy(&raw, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  }
  // The pixel (x, y) of the cell, 0-based inside its 9 x 16.
  uint32_t cellPixel(int row, int col, int x, int y) {
    int px, py, pw, ph;
    backend.pictureRect(px, py, pw, ph);
    EXPECT_EQ(pw, 720);
    return pixel(px + (col - 1) * 9 + x, py + (row - 1) * 16 + y);
  }
  void push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
  }
  void key(SDL_EventType type, SDL_Keycode sym, uint16_t mod) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    push(e);
  }
  void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    push(e);
  }
  void button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }
  std::vector<Key> keys() {
    std::vector<Key> out;
    while (auto k = m->keyboard.pop()) out.push_back(*k);
    return out;
  }
};

// The glyphs come from the console font through its Unicode table: each
// drawn row is the font's row for the character, the ninth column blank,
// except for C0h-DFh where it repeats the eighth so that lines join.
TEST(WindowDrawing, GlyphsFromTheConsoleFontWithTheNinthColumnRule) {
  PsfFont font;
  std::string error;
  ASSERT_TRUE(readPsf("/usr/share/consolefonts/default8x16.psf.gz", font, &error)) << error;
  Window w;
  struct Case {
    uint8_t byte;
    char32_t u;
    bool ninthRepeats;
  } cases[] = {{'A', U'A', false},       {0xC4, U'\u2500', true}, {0xC5, U'\u253c', true},
               {0xB3, U'\u2502', false}, {0xDB, U'\u2588', true}, {0xE0, U'\u03b1', false},
               {0x03, U'\u2665', false}, {0xCD, U'\u2550', true}};
  int col = 1;
  for (const Case& c : cases) w.m->screen.at(3, col++) = Cell{c.byte, 0x1E};
  w.m->console.showCursor(false);
  w.m->present();
  col = 1;
  for (const Case& c : cases) {
    const int g = font.byUnicode.at(c.u);
    for (int y = 0; y < 16; ++y) {
      const uint8_t bits = font.row(g, y);
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(w.cellPixel(3, col, x, y), (bits & (0x80 >> x)) ? vga(14) : vga(1))
            << "byte " << int(c.byte) << " x " << x << " y " << y;
      }
      const bool ninthLit = c.ninthRepeats && (bits & 1);
      ASSERT_EQ(w.cellPixel(3, col, 8, y), ninthLit ? vga(14) : vga(1))
          << "byte " << int(c.byte) << " ninth column, y " << y;
    }
    ++col;
  }
}

// Every foreground on every background in the VGA's exact colours.
TEST(WindowDrawing, SixteenColoursOnEightBackgrounds) {
  Window w;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      w.m->screen.at(bg + 1, fg * 2 + 1) = Cell{0xDB, makeAttr(fg, bg)};  // full block: foreground
      w.m->screen.at(bg + 1, fg * 2 + 2) = Cell{' ', makeAttr(fg, bg)};   // blank: background
    }
  w.m->console.showCursor(false);
  w.m->present();
  EXPECT_EQ(vga(6), 0xAA5500u);  // brown, not dark yellow
  EXPECT_EQ(vga(9), 0x5555FFu);
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      ASSERT_EQ(w.cellPixel(bg + 1, fg * 2 + 1, 4, 8), vga(fg)) << fg << " on " << bg;
      ASSERT_EQ(w.cellPixel(bg + 1, fg * 2 + 2, 4, 8), vga(bg)) << fg << " on " << bg;
    }
}

// Blinking characters show for 16 frames of 32 at 70 Hz, the cursor for 8
// of 16; the cursor is the cell's scan lines 13 and 14 in its foreground.
TEST(WindowDrawing, BlinkPhasesAndTheCursor) {
  struct Phase {
    int64_t ms;
    bool cursor, chars;
  } phases[] = {{0, true, true},    {114, true, true},   {115, false, true}, {228, false, true},
                {229, true, false}, {343, false, false}, {458, true, true},  {1000, true, true}};
  for (const Phase& p : phases) {
    const BlinkPhase b = BlinkPhase::at(p.ms);
    EXPECT_EQ(b.cursorOn, p.cursor) << p.ms;
    EXPECT_EQ(b.charsOn, p.chars) << p.ms;
  }
  EXPECT_EQ(BlinkPhase::nextChange(0), 115);
  EXPECT_EQ(BlinkPhase::nextChange(115), 229);

  Window w;
  // 3.2 s are 224 frames, 7 whole blink periods: both phases start there.
  w.clock.advance(3200 - w.clock.monoMs() % 3200);
  w.m->screen.at(5, 5) = Cell{0xDB, makeAttr(14 + 16, 1)};  // blinking yellow on blue
  w.m->screen.at(7, 10) = Cell{' ', makeAttr(12, 1)};
  w.m->console.locate(7, 10);
  w.m->console.showCursor(true);
  w.m->present();
  EXPECT_EQ(w.cellPixel(5, 5, 3, 3), vga(14));
  EXPECT_EQ(w.cellPixel(7, 10, 3, 13), vga(12));  // cursor lines in the cell's foreground
  EXPECT_EQ(w.cellPixel(7, 10, 3, 14), vga(12));
  EXPECT_EQ(w.cellPixel(7, 10, 3, 12), vga(1));
  EXPECT_EQ(w.cellPixel(7, 10, 3, 15), vga(1));
  w.clock.advance(115);  // cursor off, characters on
  w.m->present();
  EXPECT_EQ(w.cellPixel(7, 10, 3, 13), vga(1));
  EXPECT_EQ(w.cellPixel(5, 5, 3, 3), vga(14));
  w.clock.advance(229 - 115);  // characters off: the background only
  w.m->present();
  EXPECT_EQ(w.cellPixel(5, 5, 3, 3), vga(1));
  // A hidden cursor is never drawn, in any phase.
  w.m->console.showCursor(false);
  w.clock.advance(1000);
  w.m->present();
  EXPECT_EQ(w.cellPixel(7, 10, 3, 13), vga(1));
}

// The mouse driver's text pointer: the cell under it in inverted colours,
// shown and hidden by the driver's counter.
TEST(WindowDrawing, PointerCellInvertedWhileTheDriverShowsIt) {
  Window w;
  w.m->screen.at(4, 6) = Cell{'X', makeAttr(14, 1)};
  w.m->console.showCursor(false);
  w.m->mouse.report(4, 6, 0);
  w.m->present();
  EXPECT_EQ(w.cellPixel(4, 6, 0, 0), vga(1));  // the driver starts hidden
  int fn = 1, b = 0, c = 0, d = 0;
  w.m->mouse.call(fn, b, c, d);
  w.m->present();
  EXPECT_EQ(VgaText::pointerAttr(0x1E), 0x61);  // yellow on blue: blue on brown
  EXPECT_EQ(w.cellPixel(4, 6, 0, 0), vga(6));
  EXPECT_EQ(w.cellPixel(4, 6, 8, 0), vga(6));
  fn = 2;
  w.m->mouse.call(fn, b, c, d);
  w.m->present();
  EXPECT_EQ(w.cellPixel(4, 6, 0, 0), vga(1));
}

// Only what changed is drawn: an unchanged screen shows no frame, one
// changed cell is one cell's rectangle.
TEST(WindowDrawing, OnlyChangedCellsAreDrawnAgain) {
  PcFont f16, f8;
  std::string error;
  ASSERT_TRUE(loadPcFonts(f16, f8, &error)) << error;
  VgaText text(f16, f8);
  Screen s(25);
  TextFrame f;
  PixelRect r = text.draw(s, f);
  EXPECT_EQ(r.w, 720);
  EXPECT_EQ(r.h, 400);
  EXPECT_TRUE(text.draw(s, f).empty());
  s.at(2, 80) = Cell{'7', 0x1E};
  r = text.draw(s, f);
  EXPECT_EQ(r.x, 79 * 9);
  EXPECT_EQ(r.y, 16);
  EXPECT_EQ(r.w, 9);
  EXPECT_EQ(r.h, 16);
  // The tall modes: 8-row cells in 350 (43 rows) and 400 (50 rows) lines.
  s.setRows(43);
  r = text.draw(s, f);
  EXPECT_EQ(text.height(), 350);
  EXPECT_EQ(r.h, 43 * 8);
  s.setRows(50);
  text.draw(s, f);
  EXPECT_EQ(text.height(), 400);

  Window w;
  w.m->console.showCursor(false);
  w.m->present();
  const uint64_t shown = w.backend.framesShown();
  w.m->present();
  w.m->present();
  EXPECT_EQ(w.backend.framesShown(), shown);
  w.m->screen.at(1, 1).ch = 'Q';
  w.m->present();
  EXPECT_EQ(w.backend.framesShown(), shown + 1);
}

// Scaling keeps rows and columns even: whole multiples are blocks, and a
// 400-line picture made 540 lines high blends only at the seams.
TEST(WindowDrawing, SharpScalingInWholeMultiplesAndAtSeams) {
  const int sw = 4, sh = 4;
  std::vector<uint32_t> src(sw * sh);
  for (int i = 0; i < sw * sh; ++i) src[i] = (i % 2) ? 0xFFFFFFFFu : 0xFF000000u;
  SharpScaler s;
  s.setSize(sw, sh, 12, 8);
  std::vector<uint32_t> dst(12 * 8, 0);
  PixelRect r = s.scale(src.data(), {0, 0, sw, sh}, dst.data());
  EXPECT_EQ(r.w, 12);
  EXPECT_EQ(r.h, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(dst[y * 12 + x], src[(y / 2) * sw + x / 3]) << x << y;
  // A changed source pixel touches only its block.
  r = s.scale(src.data(), {1, 2, 1, 1}, dst.data());
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.w, 3);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.h, 2);

  // 400 -> 540 lines: every output row is a source row, or a blend of two
  // neighbours at their seam; no more than half of them are blends.
  std::vector<uint32_t> rows(1 * 400);
  for (int y = 0; y < 400; ++y) rows[y] = (y % 2) ? 0xFFFFFFFFu : 0xFF000000u;
  s.setSize(1, 400, 1, 540);
  std::vector<uint32_t> out(540);
  s.scale(rows.data(), {0, 0, 1, 400}, out.data());
  int pure = 0;
  for (int o = 0; o < 540; ++o) {
    const int near = o * 400 / 540;
    if (out[o] == rows[near] || (near + 1 < 400 && out[o] == rows[near + 1]) ||
        (near > 0 && out[o] == rows[near - 1])) {
      ++pure;
    } else {
      const uint32_t g = out[o] & 0xFF;
      ASSERT_EQ(out[o], 0xFF000000u | g << 16 | g << 8 | g) << o;  // grey: black and white mixed
    }
  }
  EXPECT_GE(pure, 270);
}

// With aspect kept the picture is 4:3 at the largest whole multiple.
TEST(WindowDrawing, AspectKeptAtWholeMultiples) {
  WindowOptions o = Window::quiet();
  o.aspect = true;
  Window w(o);
  for (auto [ww, wh, x, y, pw, ph] :
       std::vector<std::array<int, 6>>{{720, 540, 0, 0, 720, 540},
                                       {1500, 1100, 30, 10, 1440, 1080},
                                       {800, 540, 40, 0, 720, 540},
                                       {360, 400, 0, 65, 360, 270}}) {
    SDL_SetWindowSize(w.backend.window(), ww, wh);
    int gx, gy, gw, gh;
    w.backend.pictureRect(gx, gy, gw, gh);
    const std::array<int, 4> got{gx, gy, gw, gh}, want{x, y, pw, ph};
    EXPECT_EQ(got, want) << ww << "x" << wh;
    // Drawn again whole at the new size: the border black, the picture there.
    w.m->screen.fill(Cell{' ', makeAttr(7, 1)});
    w.m->present();
    EXPECT_EQ(w.pixel(gx + gw / 2, gy + gh / 2), vga(1)) << ww << "x" << wh;
    if (gx > 0) {
      EXPECT_EQ(w.pixel(gx - 1, gy), 0u);
    }
    if (gy > 0) {
      EXPECT_EQ(w.pixel(gx, gy - 1), 0u);
    }
  }
}

// Alt+Enter switches full screen and back; it is no key for the program.
TEST(WindowKeys, AltEnterSwitchesFullScreen) {
  Window w;
  auto full = [&] { return (SDL_GetWindowFlags(w.backend.window()) & SDL_WINDOW_FULLSCREEN) != 0; };
  EXPECT_FALSE(full());
  w.key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  w.backend.pump(*w.m);
  EXPECT_TRUE(full());
  w.key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  w.backend.pump(*w.m);
  EXPECT_FALSE(full());
  EXPECT_TRUE(w.keys().empty());
}

// Alt pressed as the start of Alt+Enter never reaches the program (whose
// menu bar it would open); Alt alone reaches it once the next key, or a
// short wait, shows that no Enter comes with it.
TEST(WindowKeys, AltOfAltEnterIsNoAltForTheProgram) {
  Window w;
  auto altBit = [&] { return (w.m->keyboard.shift17() & Keyboard::kAltBit) != 0; };
  auto full = [&] { return (SDL_GetWindowFlags(w.backend.window()) & SDL_WINDOW_FULLSCREEN) != 0; };
  w.key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
  w.m->waitEvent(w.clock.monoMs());
  EXPECT_FALSE(altBit()) << "held back while Enter may follow";
  w.clock.advance(100);
  w.key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  w.key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
  w.key(SDL_KEYUP, SDLK_LALT, 0);
  for (int pass = 0; pass < 3; ++pass) {
    w.m->waitEvent(w.clock.monoMs());
    EXPECT_FALSE(altBit()) << pass;
  }
  EXPECT_TRUE(full());
  EXPECT_TRUE(w.keys().empty());

  // Alone, the press is handed over when the wait ends, and its release
  // only after the program has seen it.
  w.key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
  w.m->waitEvent(w.clock.monoMs());
  EXPECT_FALSE(altBit());
  w.clock.advance(1000);
  w.m->waitEvent(w.clock.monoMs());
  EXPECT_TRUE(altBit());
  w.key(SDL_KEYUP, SDLK_LALT, 0);
  w.m->waitEvent(w.clock.monoMs());
  EXPECT_FALSE(altBit());

  // Let go before the wait ends: the program still sees it, then the release.
  w.key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
  w.key(SDL_KEYUP, SDLK_LALT, 0);
  w.backend.pump(*w.m);
  EXPECT_TRUE(altBit());
  w.m->waitEvent(w.clock.monoMs());
  EXPECT_FALSE(altBit());
  EXPECT_TRUE(w.keys().empty());
}

// The keys as the BIOS hands them over.
TEST(WindowKeys, BiosCodesForKeysAndCombinations) {
  struct Case {
    SDL_Keycode sym;
    uint16_t mod;
    bool altBit;
    KeyAction action;
    Key key;
  } cases[] = {
      {SDLK_RETURN, 0, false, KeyAction::kKey, keys::ch(13)},
      {SDLK_RETURN, KMOD_LCTRL, false, KeyAction::kKey, keys::ch(10)},  // Ctrl+Enter
      {SDLK_KP_ENTER, KMOD_RCTRL, false, KeyAction::kKey, keys::ch(10)},
      {SDLK_UP, 0, false, KeyAction::kKey, keys::ext(72)},
      {SDLK_LEFT, KMOD_LCTRL, false, KeyAction::kKey, keys::ext(115)},
      {SDLK_RIGHT, KMOD_LCTRL, false, KeyAction::kKey, keys::ext(116)},
      {SDLK_UP, KMOD_LCTRL, false, KeyAction::kKey, keys::ext(141)},
      {SDLK_F1, 0, false, KeyAction::kKey, keys::ext(59)},
      {SDLK_F10, 0, false, KeyAction::kKey, keys::ext(68)},
      {SDLK_F5, KMOD_LSHIFT, false, KeyAction::kKey, keys::ext(88)},
      {SDLK_F5, KMOD_LCTRL, false, KeyAction::kKey, keys::ext(98)},
      {SDLK_F5, KMOD_LALT, true, KeyAction::kKey, keys::ext(108)},
      {SDLK_F12, 0, false, KeyAction::kKey, keys::ext(134)},
      {SDLK_TAB, KMOD_LSHIFT, false, KeyAction::kKey, keys::ext(15)},
      {SDLK_ESCAPE, 0, false, KeyAction::kKey, keys::ch(27)},
      {SDLK_BACKSPACE, 0, false, KeyAction::kKey, keys::ch(8)},
      {SDLK_f, KMOD_LALT, true, KeyAction::kKey, keys::ext(33)},  // Alt+F while the bit is on
      {SDLK_x, KMOD_RALT, true, KeyAction::kKey, keys::ext(45)},
      {SDLK_f, KMOD_LALT, false, KeyAction::kKey, keys::ch('f')},  // bit cleared: plain
      {SDLK_f, KMOD_LALT | KMOD_LSHIFT, false, KeyAction::kKey, keys::ch('F')},
      {SDLK_1, KMOD_LALT, true, KeyAction::kKey, keys::ext(120)},
      {SDLK_c, KMOD_LCTRL, false, KeyAction::kKey, keys::ch(3)},
      {SDLK_LEFTBRACKET, KMOD_LCTRL, false, KeyAction::kKey, keys::ch(27)},
      {SDLK_KP_8, KMOD_NUM, false, KeyAction::kKey, keys::ch('8')},
      {SDLK_KP_8, 0, false, KeyAction::kKey, keys::ext(72)},
      {SDLK_DELETE, 0, false, KeyAction::kKey, keys::ext(83)},
      {SDLK_a, 0, false, KeyAction::kText, {}},
      {SDLK_a, KMOD_LSHIFT, false, KeyAction::kText, {}},
      {SDLK_LALT, KMOD_LALT, true, KeyAction::kNothing, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, false, KeyAction::kNothing, {}},
      {SDLK_7, KMOD_LCTRL, false, KeyAction::kNothing, {}},
  };
  for (const Case& c : cases) {
    Key k;
    EXPECT_EQ(biosKey(c.sym, c.mod, c.altBit, k), c.action) << SDL_GetKeyName(c.sym);
    if (c.action == KeyAction::kKey) {
      EXPECT_EQ(k, c.key) << SDL_GetKeyName(c.sym);
    }
  }
}

// Holding Alt sets the shift-state bit and the program sees it before the
// next key: F pressed while Alt is still held arrives as the plain letter
// once the program (the menu engine) has cleared the bit, as on a PC.
TEST(WindowKeys, RealAltHeldThenALetter) {
  Window w;
  w.key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
  w.key(SDL_KEYDOWN, SDLK_f, KMOD_LALT);
  w.text("f");
  w.key(SDL_KEYUP, SDLK_f, KMOD_LALT);
  w.key(SDL_KEYUP, SDLK_LALT, 0);
  w.backend.pump(*w.m);
  EXPECT_TRUE(w.m->keyboard.shift17() & Keyboard::kAltBit);
  EXPECT_EQ(w.m->keyboard.shift18() & 0x02, 0x02);  // left Alt down
  EXPECT_TRUE(w.m->keyboard.empty());               // the letter waits until the program has looked
  w.backend.pump(*w.m);
  EXPECT_TRUE(w.m->keyboard.empty());
  w.m->keyboard.shift17() &= ~Keyboard::kAltBit;  // what the menu engine does on each pass
  w.m->waitEvent(w.clock.monoMs());
  EXPECT_EQ(w.keys(), (std::vector<Key>{keys::ch('f')}));
  EXPECT_FALSE(w.m->keyboard.shift17() & Keyboard::kAltBit);

  // With the bit left on, Alt+F is the BIOS's Alt code, and no text follows.
  w.key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
  w.key(SDL_KEYDOWN, SDLK_f, KMOD_LALT);
  w.text("f");
  w.backend.pump(*w.m);
  w.m->waitEvent(w.clock.monoMs());
  EXPECT_EQ(w.keys(), (std::vector<Key>{keys::ext(33)}));
}

TEST(WindowKeys, TextInCodePage437AndTheLockAndShiftBits) {
  Window w;
  w.key(SDL_KEYDOWN, SDLK_e, 0);
  w.text("é");
  w.text("a½€");  // the euro has no byte and is dropped
  w.key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT);
  w.key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LCTRL);
  w.key(SDL_KEYDOWN, SDLK_INSERT, 0);
  w.backend.pump(*w.m);
  EXPECT_EQ(w.keys(), (std::vector<Key>{keys::ch(0x82), keys::ch('a'), keys::ch(0xAB), keys::ch(10),
                                        keys::ext(82)}));
  EXPECT_EQ(w.m->keyboard.shift17() & 0x82, 0x82);  // left Shift held, Insert on

  // Alt held, 1 3 0 on the keypad, Alt let go: the character 130 (é).
  w.key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
  for (SDL_Keycode d : {SDLK_KP_1, SDLK_KP_3, SDLK_KP_0})
    w.key(SDL_KEYDOWN, d, KMOD_LALT | KMOD_NUM);
  w.key(SDL_KEYUP, SDLK_LALT, KMOD_NUM);
  for (int pass = 0; pass < 2; ++pass) w.m->waitEvent(w.clock.monoMs());  // Alt seen, then the rest
  EXPECT_EQ(w.keys(), (std::vector<Key>{keys::ch(130)}));
}

// Text coming faster than the program reads it (an input method's long
// commit, a typing tool) waits in SDL's queue once the keyboard is full,
// and every character arrives in order as the program reads.
TEST(WindowKeys, TextBeyondAFullKeyboardWaitsForTheProgram) {
  Window w;
  std::string sent;
  for (int i = 0; i < 200; ++i) {
    const std::string chunk = std::to_string(i) + std::string(27, static_cast<char>('a' + i % 26));
    w.text(chunk.c_str());
    sent += chunk;
  }
  ASSERT_GT(sent.size(), Keyboard::kCapacity);
  std::string got;
  for (int pass = 0; pass < 10 && got.size() < sent.size(); ++pass) {
    w.backend.pump(*w.m);
    EXPECT_GT(w.m->keyboard.room(), 0u);
    for (const Key& k : w.keys()) got += k;
  }
  EXPECT_EQ(got, sent);
}

// A click that arrives in one batch is seen as a press and then a release:
// the release waits until the program has asked the driver again.
TEST(WindowMouse, PressAndReleaseInOneBatchAreBothSeen) {
  Window w;
  w.button(true, 9 * 12 + 4, 16 * 4 + 8);  // column 13, row 5
  w.button(false, 9 * 12 + 4, 16 * 4 + 8);
  w.backend.pump(*w.m);
  int fn = 3, b = 0, c = 0, d = 0;
  w.m->mouse.call(fn, b, c, d);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 12 * 8);  // the driver's 640 x 200 space
  EXPECT_EQ(d, 4 * 8);
  w.backend.pump(*w.m);
  fn = 3;
  w.m->mouse.call(fn, b, c, d);
  EXPECT_EQ(b, 0);
  fn = 6;
  b = 0;
  w.m->mouse.call(fn, b, c, d);
  EXPECT_EQ(b, 1);  // one release counted
}

// Closing the window ends the program as a hang-up does.
TEST(WindowClosing, ClosingEndsTheProgramAsSighupDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Window w;
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        w.m->waitEvent(w.clock.monoMs() + 1000);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGHUP), "");
}

// The speaker: a tone of 440 Hz for 9 ticks comes out of the audio device
// as that frequency and length.
TEST(WindowSpeaker, ToneOfTheFrequencyAndLength) {
  const std::vector<int16_t> wave = squareWave(440, 9, 48000);
  EXPECT_EQ(wave.size(), size_t(std::lround(9 / (1193182.0 / 65536) * 48000)));
  EXPECT_TRUE(squareWave(10, 2, 48000) == std::vector<int16_t>(wave.size() * 2 / 9 + 1, 0) ||
              squareWave(10, 2, 48000) == std::vector<int16_t>(wave.size() * 2 / 9, 0));

  char path[] = "/tmp/crv-audio-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", path, 1);
  {
    WindowOptions o = Window::quiet();
    o.sound = true;
    Window w(o);
    w.m->speaker.sound(440, 9);
    w.m->present();
    // The device plays in real time; the program did not wait for it.
    for (int i = 0; i < 150 && w.backend.tonesPlaying(); ++i) SDL_Delay(20);
    SDL_Delay(100);
  }
  ::unsetenv("SDL_AUDIODRIVER");
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ::unlink(path);
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  size_t first = 0;
  while (first < s.size() && s[first] == 0) ++first;
  size_t last = s.size();
  while (last > first && s[last - 1] == 0) --last;
  ASSERT_GT(last, first) << "no tone written";
  const double seconds = double(last - first) / 48000;
  EXPECT_NEAR(seconds, 9 / 18.2065, 0.002);
  int changes = 0;
  for (size_t i = first + 1; i < last; ++i) changes += (s[i] > 0) != (s[i - 1] > 0);
  EXPECT_NEAR(changes / 2.0 / seconds, 440, 2);
}

// The sound library's reports of a device it cannot open (every try, where
// there is no sound card) do not reach standard error: no sound is no error.
TEST(WindowSpeaker, NoSoundCardSaysNothing) {
  char path[] = "/tmp/crv-stderr-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  const int saved = ::dup(2);
  ::dup2(fd, 2);
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  {
    WindowOptions o = Window::quiet();
    o.sound = true;
    Window w(o);
    for (int i = 0; i < 2; ++i) {
      w.m->speaker.sound(440, 1);
      w.m->present();
    }
  }
  ::unsetenv("SDL_AUDIODRIVER");
  ::dup2(saved, 2);
  ::close(saved);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ::close(fd);
  ::unlink(path);
  EXPECT_EQ(text.find("ALSA"), std::string::npos) << text;
}

// Parsing: both PSF versions, their Unicode tables, and damaged files.
TEST(ConsoleFonts, PsfVersionsTablesAndDamage) {
  // PSF 2: two glyphs of 8 x 2, glyph 1 for 'B' and U+2500, a sequence ignored.
  std::string v2 = std::string("\x72\xb5\x4a\x86", 4);
  auto le = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  v2 += le(0) + le(32) + le(1) + le(2) + le(2) + le(2) + le(8);
  v2 += std::string("\x81\x42\xff\x01", 4);
  v2 += std::string("A\xff", 2) +
        "B\xe2\x94\x80\xfe"
        "C\xcc\x81\xff";
  PsfFont f;
  std::string error;
  ASSERT_TRUE(parsePsf(v2, f, &error)) << error;
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(f.byUnicode.at(U'A'), 0);
  EXPECT_EQ(f.byUnicode.at(U'B'), 1);
  EXPECT_EQ(f.byUnicode.at(U'\u2500'), 1);
  EXPECT_EQ(f.byUnicode.count(U'C'), 0u);  // only in a sequence
  EXPECT_EQ(f.row(1, 1), 0x01);
  // PSF 1 with a table: 256 glyphs of 1 row; glyph 7 is U+2022.
  std::string v1 = std::string("\x36\x04\x02\x01", 4) + std::string(256, '\0');
  v1[4 + 7] = '\x18';
  for (int g = 0; g < 256; ++g) {
    if (g == 7) v1 += std::string("\x22\x20", 2);
    v1 += std::string("\xff\xff", 2);
  }
  ASSERT_TRUE(parsePsf(v1, f, &error)) << error;
  EXPECT_EQ(f.byUnicode.at(U'\u2022'), 7);
  PcFont pc;
  EXPECT_EQ(buildPcFont({&f}, 1, pc), 252);  // only byte 7 is there; 0, 32, 255 blank
  EXPECT_EQ(pc.rows[7][0], 0x18);
  for (const std::string& bad : {std::string("\x36\x04\x00\x10", 4) + std::string(4096, '\0'),
                                 v1.substr(0, 100), v2.substr(0, 40), std::string("hello")}) {
    EXPECT_FALSE(parsePsf(bad, f, &error));
    EXPECT_FALSE(error.empty());
  }
  // The installed fonts give every byte of the code page.
  PcFont f16, f8;
  ASSERT_TRUE(loadPcFonts(f16, f8, &error)) << error;
  for (int b : {1, 2, 16, 17, 0x9E, 0xA9, 0xEC, 0xEF, 0xFC}) {
    bool any16 = false, any8 = false;
    for (int y = 0; y < 16; ++y) any16 |= f16.rows[b][y] != 0;
    for (int y = 0; y < 8; ++y) any8 |= f8.rows[b][y] != 0;
    EXPECT_TRUE(any16 && any8) << "byte " << b;
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The launcher's icon as the window gets it: the grey menu bar over the blue
// work area in the dark frame, transparent outside, the yellow box's frame
// and its rounded corners smoothed; a picture with anything but rectangles
// is refused rather than drawn with parts missing.
TEST(WindowIcon, TheLaunchersPictureFromItsRectangles) {
  const std::vector<uint32_t> icon = drawRectPicture(launcherIconSvg(), 64);
  ASSERT_EQ(icon.size(), 64u * 64u);
  auto at = [&](int x, int y) { return icon[static_cast<size_t>(y) * 64 + x]; };
  EXPECT_EQ(at(0, 0), 0u);             // outside: transparent
  EXPECT_EQ(at(45, 12), 0xFFAAAAAAu);  // the menu bar
  EXPECT_EQ(at(10, 30), 0xFF0000AAu);  // the work area
  EXPECT_EQ(at(3, 30), 0xFF202020u);   // the frame
  EXPECT_EQ(at(30, 29), 0xFFFFFF55u);  // the box's line of text
  EXPECT_LT(at(3, 6) >> 24, 0xFFu);    // a rounded corner, partly covered
  EXPECT_GT(at(3, 6) >> 24, 0u);
  EXPECT_TRUE(drawRectPicture(R"(<svg width="8" height="8"><circle r="4"/></svg>)", 8).empty());
  EXPECT_EQ(
      drawRectPicture(
          R"(<svg width="8" height="8"><rect width="4" height="8" fill="#ff0000"/></svg>)", 8)[5],
      0u);
}

}  // namespace
}  // namespace crv
