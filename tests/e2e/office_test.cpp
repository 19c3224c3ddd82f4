// The office and utility companions from the desktop's menus on a real
// terminal: each opens, does its work, and the desktop comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/pc/keyboard.h"
#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::chooseFromMenu;
using test::PtyProgram;
using test::rowHas;
using test::screenHas;
using test::waitForDesktop;
using test::waitUntilShown;

TEST(OfficeE2E, NotepadPhoneBookCalculatorAndBack) {
  test::DesktopWorld world;
  {
    PtyProgram p("crv10", world.options());
    waitForDesktop(p);
    p.send("\x1bo");  // the Office title replaces the shell by the office manager
    waitUntilShown(p, "Return to Corvelle");
    p.send("n");
    waitUntilShown(p, "File to edit");
    p.send("\r");  // the home directory's NOTE.TXT
    waitUntilShown(p, "NOTE.TXT  Line 1");
    p.send("first line\rsecond");
    p.sendKey(keys::ext(60));  // F2
    waitUntilShown(p, "Saved");
    p.send("\x1b");
    waitUntilShown(p, "Return to Corvelle");

    p.send("p");
    waitUntilShown(p, "Search:");
    p.sendKey(keys::ext(keys::kIns));
    waitUntilShown(p, "New card");
    p.send("Ann Smith\tAcme\t555-0100");
    p.sendKey(keys::ext(60));
    waitUntilShown(p, "555-0100");
    p.send("\x1b");
    waitUntilShown(p, "Return to Corvelle");

    p.send("l");
    waitUntilShown(p, "Tape");
    p.send("12+7=");
    waitUntilShown(p, "19 *");
    p.send("\x1b");
    waitUntilShown(p, "Return to Corvelle");
    p.send("r");
    waitForDesktop(p);
  }
  EXPECT_EQ(world.get("crv310/NOTE.TXT"), "first line\r\nsecond");
  EXPECT_NE(world.get("crv310/data/PHONE.VCF").find("FN:Ann Smith\r\n"), std::string::npos);

  // The card is still there in a new run, and found by typing part of it.
  PtyProgram again("crvom", world.options());
  waitUntilShown(again, "Return to Corvelle");
  again.send("p");
  waitUntilShown(again, "Search:");
  again.send("smi");
  waitUntilShown(again, "555-0100");
}

// Another program changes the file while it is open here: a save asks
// first, keeps that change on No and replaces it on Yes.
TEST(OfficeE2E, NotepadAsksBeforeOverwritingAChangeMadeMeanwhile) {
  test::DesktopWorld world;
  world.put("SHARED.TXT", "mine\r\n");
  PtyProgram p("edit", world.options({"C:\\SHARED.TXT"}));
  waitUntilShown(p, "SHARED.TXT  Line 1");
  p.send("x");
  waitUntilShown(p, "Modified");
  world.put("SHARED.TXT", "theirs\r\n");
  p.sendKey(keys::ext(60));  // F2
  waitUntilShown(p, "The file has changed on disk. Overwrite it? (Y/N)");
  p.send("n");
  waitUntilShown(p, "Not saved");
  EXPECT_EQ(world.get("SHARED.TXT"), "theirs\r\n");

  p.sendKey(keys::ext(60));  // still the other program's version: asked again
  waitUntilShown(p, "The file has changed on disk. Overwrite it? (Y/N)");
  p.send("y");
  waitUntilShown(p, "Saved");
  EXPECT_EQ(world.get("SHARED.TXT"), "xmine\r\n");

  p.send("y");  // the file is as this save left it: no question
  waitUntilShown(p, "Modified");
  p.sendKey(keys::ext(60));
  waitUntilShown(p, "Saved");
  EXPECT_EQ(world.get("SHARED.TXT"), "xymine\r\n");
}

// The same in the phone book, which saves after each change of a card: on
// No the book shows the file as the other program left it.
TEST(OfficeE2E, PhoneBookAsksBeforeOverwritingAChangeMadeMeanwhile) {
  const auto card = [](const std::string& name) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nN:" + name + ";;;;\r\nEND:VCARD\r\n";
  };
  const std::string file = "crv310/data/PHONE.VCF";
  const std::string question = "The file has changed on disk. Overwrite it? (Y/N)";
  test::DesktopWorld world;
  world.put(file, card("Ann"));
  PtyProgram p("crvom", world.options());
  waitUntilShown(p, "Return to Corvelle");
  p.send("p");
  waitUntilShown(p, "Ann");
  world.put(file, card("Ann") + card("Zed"));

  p.sendKey(keys::ext(keys::kIns));
  waitUntilShown(p, "New card");
  p.send("Bob");
  p.sendKey(keys::ext(60));
  waitUntilShown(p, question);
  p.send("n\r");
  waitUntilShown(p, "The change was not saved");
  EXPECT_EQ(world.get(file), card("Ann") + card("Zed"));
  p.send(" ");
  waitUntilShown(p, "Zed");

  p.sendKey(keys::ext(keys::kIns));  // now on the file as it is: no question
  waitUntilShown(p, "New card");
  p.send("Bob");
  p.sendKey(keys::ext(60));
  // The typed name shows before the save is done: the file tells.
  ASSERT_TRUE(p.waitFor([&] { return world.get(file) == card("Ann") + card("Bob") + card("Zed"); }))
      << world.get(file) << p.dump();

  world.put(file, card("Yan"));
  p.sendKey(keys::ext(keys::kUp));  // from Bob's card, just made, to Ann's
  p.sendKey(keys::ext(keys::kDel));
  waitUntilShown(p, "Delete the card of Ann");
  p.send("y\r");
  waitUntilShown(p, question);
  p.send("y\r");
  ASSERT_TRUE(p.waitFor([&] { return world.get(file) == card("Bob") + card("Zed"); }))
      << world.get(file) << p.dump();
}

// A paste many times the keyboard buffer's size waits in the terminal while
// the buffer is full and reaches Notepad whole: in the office manager, and
// at the DOS prompt, where EDIT runs in the PC screen behind the shell's own
// keyboard. Saved, it is what was pasted, its line ends as CR LF.
TEST(OfficeE2E, AHundredKilobytePasteIsSavedWhole) {
  std::string text;
  for (int i = 0; text.size() < 100 * 1024; ++i) {
    if (i) text += '\n';
    text += std::to_string(i) + " ";
    for (int k = 0; k < (i * 7) % 70; ++k) text += static_cast<char>(33 + (i * 13 + k * 5) % 94);
  }
  const std::string lastLine =
      "Line " + std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
  std::string saved;
  for (char c : text) saved += c == '\n' ? std::string("\r\n") : std::string(1, c);
  auto pasteAndSave = [&](PtyProgram& p, const std::string& status) {
    waitUntilShown(p, status + "  Line 1 ");
    p.send("\x1b[200~" + text + "\x1b[201~");
    ASSERT_TRUE(p.waitFor([&] { return screenHas(p, status + "  " + lastLine + " "); }, 60000))
        << p.dump();
    p.sendKey(keys::ext(60));  // F2
    waitUntilShown(p, "Saved");
  };

  test::DesktopWorld world;
  {
    PtyProgram p("crvom", world.options());
    waitUntilShown(p, "Return to Corvelle");
    p.send("n");
    waitUntilShown(p, "File to edit");
    p.send("\r");
    ASSERT_NO_FATAL_FAILURE(pasteAndSave(p, "NOTE.TXT"));
  }
  EXPECT_TRUE(world.get("crv310/NOTE.TXT") == saved) << world.get("crv310/NOTE.TXT").size();
  {
    PtyProgram p("crv10", world.options());
    ASSERT_NO_FATAL_FAILURE(test::openDosPrompt(p));
    p.send("edit paste.txt\r");
    ASSERT_NO_FATAL_FAILURE(pasteAndSave(p, "PASTE.TXT"));
  }
  EXPECT_TRUE(world.get("PASTE.TXT") == saved) << world.get("PASTE.TXT").size();
}

// Notepad's Copy and Cut go to the host's clipboard by way of the terminal
// (OSC 52), code page 437 written as UTF-8; Paste without a host clipboard
// to read still pastes Notepad's own.
TEST(OfficeE2E, CopyReachesTheTerminalsClipboard) {
  test::DesktopWorld world;
  world.put("NOTE.TXT",
            "Gr\x81\xE1"
            "e, world\r\n");
  PtyProgram p("crvom", world.options({"C:\\NOTE.TXT"}));
  waitUntilShown(p, "NOTE.TXT");
  for (int i = 0; i < 5; ++i) p.send("\x1b[1;2C");  // Shift+Right
  p.send("\x03");                                   // Ctrl+C
  const std::string grusse = "\x1b]52;c;R3LDvMOfZQ==\x07";
  ASSERT_TRUE(p.waitFor([&] { return p.output().find(grusse) != std::string::npos; }))
      << "no OSC 52 with the block";
  p.send("\x1b[F");  // End
  p.send("\x16");    // Ctrl+V
  ASSERT_TRUE(p.waitFor([&] {
    return screenHas(p,
                     "Gr\x81\xE1"
                     "e, worldGr\x81\xE1"
                     "e");
  })) << p.dump();
  // Ctrl+X with nothing marked sends nothing more.
  const size_t before = p.output().size();
  p.send("\x18");
  p.drain(300);
  EXPECT_EQ(p.output().find("\x1b]52;", before), std::string::npos);
}

TEST(OfficeE2E, TheCalendarHandsOverToTheOfficeManager) {
  test::DesktopWorld world;
  // The home directory's programs, as the shell links them at its start.
  for (const char* prog : {"crvom", "crv10"}) {
    std::string name = prog;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::create_symlink(fs::path(CRV_BIN_DIR) / prog, world.host("crv310/" + name + ".EXE"));
  }
  PtyProgram p("crvai", world.options());
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "Enter"); })) << p.dump();
  p.send("\x1b[13;5u");  // Ctrl+Enter
  waitUntilShown(p, "Return to Corvelle");
  p.send("r");
  waitForDesktop(p);
}

TEST(OfficeE2E, PrintersSaysSoWhenNoPrintServerAnswers) {
  test::DesktopWorld world;
  PtyProgram::Options o = world.options();
  o.env.push_back("CUPS_SERVER=127.0.0.1:1");
  PtyProgram p("crv10", o);
  waitForDesktop(p);
  p.send("\x1bp");
  waitUntilShown(p, "No print server answers at 127.0.0.1");
  // F2 says again why nothing can be printed.
  p.sendKey(keys::ext(60));
  waitUntilShown(p, "Nothing can be printed.");
  EXPECT_TRUE(screenHas(p, "printing needs the CUPS print service.")) << p.dump();
  p.send(" ");
  ASSERT_TRUE(p.waitFor([&] { return !screenHas(p, "Nothing can be printed."); })) << p.dump();
  p.send("\x1b");
  waitForDesktop(p);
}

TEST(OfficeE2E, UtilitiesOpenAndComeBack) {
  struct Case {
    char entry;
    const char* shows;
    const char* leave;
  } cases[] = {
      {'p', "Character chart", "\x1b"},
      {'s', "DOS version       6.22", "\x1b"},
      {'k', "Keys as they arrive", "\x1b\x1b"},
      {'c', "Number bases", "\x1b"},
  };
  test::DesktopWorld world;
  PtyProgram p("crv10", world.options());
  for (const Case& c : cases) {
    waitForDesktop(p);
    chooseFromMenu(p, 'u', c.entry);
    waitUntilShown(p, c.shows);
    p.send(c.leave);
  }
  waitForDesktop(p);
}

// Esc on System Information's speed page goes back to its overview; only
// Esc there leaves for the desktop.
TEST(OfficeE2E, SystemInformationEscLeavesTheSpeedPageFirst) {
  test::DesktopWorld world;
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  chooseFromMenu(p, 'u', 's');
  waitUntilShown(p, "DOS version       6.22");
  p.sendKey(keys::ext(60));  // F2
  waitUntilShown(p, "Measured now");
  p.send("\x1b");
  waitUntilShown(p, "DOS version       6.22");
  EXPECT_TRUE(rowHas(p, 25, "F2 Speed figures")) << p.dump();
  EXPECT_FALSE(test::desktopShown(p)) << p.dump();
  p.send("\x1b");
  waitForDesktop(p);
}

TEST(OfficeE2E, DiskCompanionsFormatSetVolumeAndPark) {
  test::DesktopWorld world;
  const fs::path a = world.base() / "a";
  fs::create_directories(a);
  { std::ofstream(a / "OLD.TXT") << "old"; }
  PtyProgram::Options o = world.options();
  for (std::string& e : o.env)
    if (e.rfind("CORVELLE_DRIVES=", 0) == 0) e += ";A=" + a.string() + ":floppy";
  o.env.push_back("XDG_DATA_HOME=" + (world.base() / "share").string());
  PtyProgram p("crv10", o);
  waitForDesktop(p);
  chooseFromMenu(p, 'd', 'f');
  waitUntilShown(p, "Which diskette drive");
  p.send("a");
  waitUntilShown(p, "Proceed with Format (Y/N)?");
  p.send("y");
  waitUntilShown(p, "Format complete.");
  // The label question's own keys, not the Format question's.
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 25, "Esc Keep the old label"); })) << p.dump();
  EXPECT_FALSE(rowHas(p, 25, "Y Format")) << p.dump();
  p.send("\x1b");  // no label
  waitUntilShown(p, "Format another (Y/N)?");
  p.send("n");
  waitForDesktop(p);
  EXPECT_TRUE(fs::is_empty(a));
  EXPECT_TRUE(fs::exists(world.base() / "share/Trash/files/OLD.TXT"));

  // Set Volume runs and returns: the drive map of the environment holds no
  // labels, and it says so.
  chooseFromMenu(p, 'd', 's');
  waitUntilShown(p, "Volume Serial Number is");
  p.send("work\r");
  waitUntilShown(p, "The label was not changed:");
  p.send(" ");
  waitForDesktop(p);

  chooseFromMenu(p, 'd', 'p');
  waitUntilShown(p, "You may now switch off the computer.");
  p.send(" ");
  waitForDesktop(p);
}

}  // namespace
}  // namespace crv
