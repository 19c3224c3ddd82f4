// The office tools as a user works them: keys (and clicks) on the headless
// machine, files checked on the host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "companions/office/calcscreen.h"
#include "companions/office/crvom.h"
#include "companions/office/notepad.h"
#include "companions/office/phonescreen.h"
#include "platform/host/headless.h"
#include "platform/pc/keyboard.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

class Office : public ::testing::Test {
 protected:
  Office() : drives(t, "CD") { drives.put('C', "CRV.CFG", "C\r\n"); }
  test::TestMachine t;
  test::TestDrives drives;
};

TEST_F(Office, NotepadWritesANewFileWithDosLineEnds) {
  t.backend.keys("Hello\rworld").ext(60).keys("\x1b");  // F2 saves
  NOTEPAD("C:\\NOTE.TXT");
  EXPECT_EQ(drives.get('C', "NOTE.TXT"), "Hello\r\nworld");
}

TEST_F(Office, NotepadKeepsTheEncodingAndLineEndsOfTheFile) {
  drives.put('C', "UNIX.TXT", "caf\xc3\xa9\nend\n");
  t.backend.ext(keys::kEnd).keys("!").ext(60).keys("\x1b");
  NOTEPAD("C:\\UNIX.TXT");
  EXPECT_EQ(drives.get('C', "UNIX.TXT"), "caf\xc3\xa9!\nend\n");
}

// Opened and saved without a change, every kind of text comes back byte
// for byte; a change to one line changes only that line.
TEST_F(Office, NotepadGivesBackTheFileItWasGiven) {
  const std::string kinds[] = {
      "dos\r\nends\r\n",
      "unix\nends\n",
      "mixed\r\nends\nhere\r\n",
      "no final\r\nnewline",
      "caf\xc3\xa9 \xe2\x82\xac\n",       // UTF-8
      "\xef\xbb\xbfmarked \xc3\xbc\r\n",  // UTF-8 with a byte order mark
      "caf\x82 \xc9\xcd\xbb\r\n",         // code page 437
      "text\r\n\x1a",                     // a DOS end-of-file mark
      "",
  };
  for (const std::string& bytes : kinds) {
    drives.put('C', "K.TXT", bytes);
    t.backend.ext(60).keys("\x1b");  // F2 saves
    NOTEPAD("C:\\K.TXT");
    EXPECT_EQ(drives.get('C', "K.TXT"), bytes);
  }
  drives.put('C', "K.TXT", "one\r\ntwo\nthree \xc3\xa9");
  t.backend.ext(keys::kDown).ext(keys::kEnd).keys("!").ext(60).keys("\x1b");
  NOTEPAD("C:\\K.TXT");
  EXPECT_EQ(drives.get('C', "K.TXT"), "one\r\ntwo!\nthree \xc3\xa9");
}

TEST_F(Office, NotepadAsksBeforeLosingChanges) {
  drives.put('C', "A.TXT", "old\r\n");
  t.backend.keys("new ").keys("\x1b");
  EXPECT_THROW(NOTEPAD("C:\\A.TXT"), ScriptExhausted);
  EXPECT_TRUE(t.shows("Save the changes to A.TXT (Y/N)?")) << t.dump();

  t.backend.keys("new \x1bn");  // No: leave without saving
  NOTEPAD("C:\\A.TXT");
  EXPECT_EQ(drives.get('C', "A.TXT"), "old\r\n");

  t.backend.keys("new \x1by");  // Yes: saved, then left
  NOTEPAD("C:\\A.TXT");
  EXPECT_EQ(drives.get('C', "A.TXT"), "new old\r\n");
}

TEST_F(Office, NotepadSaveThatFailsLeavesTheOldFile) {
  drives.put('C', "RO.TXT", "keep\r\n");
  ::chmod(drives.host('C', "RO.TXT").c_str(), 0444);
  t.backend.keys("x").ext(60);
  EXPECT_THROW(NOTEPAD("C:\\RO.TXT"), ScriptExhausted);
  EXPECT_TRUE(t.shows("The file was not saved: Permission denied")) << t.dump();
  EXPECT_EQ(drives.get('C', "RO.TXT"), "keep\r\n");
}

TEST_F(Office, NotepadFindsReplacesAndGoesToLines) {
  drives.put('C', "F.TXT", "one cat\r\ntwo cat\r\nthree\r\n");
  t.backend.ext(65).keys("cat\rdog\ra\r");  // F7: replace all
  t.backend.ext(66).keys("3\r").keys("*");  // F8: go to line 3
  t.backend.ext(60).keys("\x1b");
  NOTEPAD("C:\\F.TXT");
  EXPECT_EQ(drives.get('C', "F.TXT"), "one dog\r\ntwo dog\r\n*three\r\n");
}

TEST_F(Office, NotepadRefusesDirectories) {
  drives.put('C', "SUB/X", "");
  EXPECT_THROW(NOTEPAD("C:\\SUB"), ScriptExhausted);
  EXPECT_TRUE(t.shows("That is a directory, not a file:")) << t.dump();
}

TEST_F(Office, PhoneBookCardsAreStoredAndFound) {
  t.backend.ext(keys::kIns).keys("Ann Smith\tAcme, Inc.\t555-0100").ext(60);
  t.backend.ext(keys::kIns).keys("Bob Jones").ext(60);
  t.backend.keys("smi");  // search as typed
  EXPECT_THROW(PHONEBOOK("C:\\PHONE.VCF"), ScriptExhausted);
  const std::string file = drives.get('C', "PHONE.VCF");
  EXPECT_NE(file.find("FN:Ann Smith\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("ORG:Acme\\, Inc.\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("FN:Bob Jones\r\n"), std::string::npos) << file;
  EXPECT_TRUE(t.shows("Search: smi")) << t.dump();
  EXPECT_TRUE(t.shows("555-0100")) << t.dump();  // the one match is the card shown
  EXPECT_FALSE(t.shows("Bob Jones")) << t.dump();
}

TEST_F(Office, PhoneBookDamagedFileIsReportedAndLeftAlone) {
  const std::string damaged = "BEGIN:VCARD\r\nFN:A\r\n";
  drives.put('C', "PHONE.VCF", damaged);
  EXPECT_THROW(PHONEBOOK("C:\\PHONE.VCF"), ScriptExhausted);
  EXPECT_TRUE(t.shows("The phone book C:\\PHONE.VCF is damaged at line 2.")) << t.dump();
  EXPECT_EQ(drives.get('C', "PHONE.VCF"), damaged);
}

TEST_F(Office, PhoneBookSavesKeepCardsOfOddBytesAsTheyWere) {
  // A note of bytes that are no UTF-8, and a carriage return in a name.
  const std::string run(90, '\x96');
  const std::string ann =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Smith\r56\r\nN:Ann Smith\r56;;;;\r\nNOTE:" +
      run.substr(0, 70) + "\r\n " + run.substr(70) + "\r\nEND:VCARD\r\n";
  const std::string bob = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nN:Bob;;;;\r\nEND:VCARD\r\n";
  drives.put('C', "PHONE.VCF", ann);
  t.backend.ext(keys::kIns).keys("Bob").ext(60);          // a card added: the book is saved
  t.backend.ext(66).keys("C:\\OUT.VCF\r ").keys("\x1b");  // F8 export
  PHONEBOOK("C:\\PHONE.VCF");
  EXPECT_EQ(drives.get('C', "PHONE.VCF"), ann + bob);
  EXPECT_EQ(drives.get('C', "OUT.VCF"), ann + bob);
}

TEST_F(Office, PhoneBookExportsAndImportsCsv) {
  drives.put('C', "IN.CSV", "Name,Mobile\r\nCara,07700 900123\r\n");
  t.backend.ext(65).keys("C:\\IN.CSV\r ");                // F7 import, then a key for the message
  t.backend.ext(66).keys("C:\\OUT.CSV\r ").keys("\x1b");  // F8 export
  PHONEBOOK("C:\\PHONE.VCF");
  EXPECT_NE(drives.get('C', "PHONE.VCF").find("TEL;TYPE=CELL:07700 900123"), std::string::npos);
  EXPECT_EQ(drives.get('C', "OUT.CSV"),
            "Name,Company,Work phone,Home phone,Mobile,Fax,Address,Note\r\n"
            "Cara,,,,07700 900123,,,\r\n");
}

TEST_F(Office, CalculatorTypedAndClicked) {
  t.backend.keys("12+");
  t.backend.mouse(10, 9, 1).mouse(10, 9, 0);  // the 7 button
  t.backend.keys("=");
  EXPECT_THROW(CALCULATOR(), ScriptExhausted);
  EXPECT_TRUE(t.shows(" 19 ")) << t.dump();
  EXPECT_TRUE(t.shows("12 +")) << t.dump();
  EXPECT_TRUE(t.shows("19 *")) << t.dump();
}

TEST_F(Office, MenuLeadsToTheToolsAndBack) {
  t.backend.keys("l").keys("\x1b");  // the calculator by its letter, and back
  t.backend.ext(keys::kDown).keys("\x1b");
  EXPECT_TRUE(CRVOM(""));
  t.backend.keys("r");
  EXPECT_TRUE(CRVOM(""));
  t.backend.keys("x").ext(60).keys("\x1b");
  EXPECT_FALSE(CRVOM(" C:\\GIVEN.TXT"));  // a file name: Notepad on it alone
  EXPECT_EQ(drives.get('C', "GIVEN.TXT"), "x");
}

}  // namespace
}  // namespace crv
