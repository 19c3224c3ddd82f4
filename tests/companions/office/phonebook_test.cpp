#include "companions/office/phonebook.h"

#include <gtest/gtest.h>

namespace crv::office {
namespace {

Card named(const char* name, const char* company = "", const char* work = "") {
  Card c;
  c.name = name;
  c.company = company;
  c.work = work;
  return c;
}

std::vector<Card> sample() {
  return {
      {"Ann Smith",
       "Smith, Jones & Co; Ltd",
       "555-0100",
       "",
       "555-0199",
       "",
       "1 High St\nLeeds",
       "Back slash \\ and ; and ,",
       {}},
      {"Zoë Müller", "", "", "+49 30 1234", "", "+49 30 9999", "", "", {}},
      {"Long",
       "",
       "",
       "",
       "",
       "",
       "",
       std::string(200, 'x') + "\xC3\xA9" + std::string(100, 'y'),
       {}},
  };
}

TEST(PhoneBook, VCardRoundTripKeepsEveryField) {
  std::string text = writeVCards(sample());
  for (size_t b = 0, e; (e = text.find("\r\n", b)) != std::string::npos; b = e + 2)
    EXPECT_LE(e - b, 75u) << "folded lines stay within 75 bytes";
  EXPECT_EQ(text.find('\n', 0) - 1, text.find("\r\n"));  // CR LF line ends
  std::vector<Card> back;
  int bad = 0;
  ASSERT_TRUE(parseVCards(text, back, bad)) << bad;
  EXPECT_EQ(back, sample());
}

// What a code page 437 or damaged file holds (bytes that are no UTF-8) and
// carriage returns that end no line come back from a save as they were read.
TEST(PhoneBook, OddBytesComeBackFromASaveAsTheyWereRead) {
  const std::string run(90, '\x96');  // continuation bytes with no lead
  const std::string ann =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Smith\r56\r\nN:Ann Smith\r56;;;;\r\n"
      "NOTE:" +
      run.substr(0, 70) + "\r\n " + run.substr(70) + "\r\nEND:VCARD\r\n";
  std::vector<Card> cards;
  int bad = 0;
  ASSERT_TRUE(parseVCards(ann, cards, bad)) << bad;
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].name, "Ann Smith\r56");
  EXPECT_EQ(cards[0].note, run);
  EXPECT_EQ(writeVCards(cards), ann);

  // Each text goes out in both forms and comes back the same, the vCard
  // lines within 75 bytes however the bytes fall.
  const std::string texts[] = {
      run,
      std::string(300, '\x80'),
      "\xC3" + run,                                 // a lead byte, then far too many to follow it
      "x\xF0\x9F\x98" + run,                        // a sequence cut short
      std::string(73, 'a') + "\xE2\x82\xAC" + run,  // a whole one at the fold
      "ends in CR\r",
      "\r\r\n\r",
      "1 High St\r\nLeeds",  // a spreadsheet's line break
  };
  for (const std::string& text : texts) {
    Card c;
    c.name = c.address = c.note = text;
    const std::vector<Card> one{c};
    const std::string vcf = writeVCards(one);
    for (size_t b = 0, e; (e = vcf.find("\r\n", b)) != std::string::npos; b = e + 2)
      EXPECT_LE(e - b, 75u);
    std::vector<Card> back;
    ASSERT_TRUE(parseVCards(vcf, back, bad)) << bad;
    EXPECT_EQ(back, one) << vcf;
    EXPECT_EQ(writeVCards(back), vcf);
    ASSERT_TRUE(parseCsv(writeCsv(one), back, bad)) << bad;
    EXPECT_EQ(back, one) << writeCsv(one);
  }
}

TEST(PhoneBook, ReadsCardsWrittenByOtherAddressBooks) {
  const char* text =
      "BEGIN:VCARD\n"
      "VERSION:3.0\n"
      "N:Doe;John;;Dr.;\n"
      "item1.TEL;type=CELL;type=pref:07700 900123\n"
      "TEL;HOME:01632 960111\n"
      "ADR;TYPE=HOME:;;12 Acacia Ave;Springfield;;;UK\n"
      "X-SOMETHING:ignored\n"
      "NOTE:first line\\nsecond\n"
      "  line\n"
      "END:VCARD\n";
  std::vector<Card> cards;
  int bad = 0;
  ASSERT_TRUE(parseVCards(text, cards, bad));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].name, "John Doe");
  EXPECT_EQ(cards[0].mobile, "07700 900123");
  EXPECT_EQ(cards[0].home, "01632 960111");
  EXPECT_EQ(cards[0].address, "12 Acacia Ave\nSpringfield\nUK");
  EXPECT_EQ(cards[0].note, "first line\nsecond line");
  EXPECT_EQ(cards[0].extra, std::vector<std::string>{"X-SOMETHING:ignored"});
}

// What the book does not show is written back: a card from a phone or a
// mail program keeps its mail address, its second number of a kind and its
// other fields through a save, and a second save changes nothing.
TEST(PhoneBook, PropertiesTheBookDoesNotShowSurviveASave) {
  const std::string text =
      "BEGIN:VCARD\r\n"
      "VERSION:4.0\r\n"
      "FN:Ann Smith\r\n"
      "EMAIL;TYPE=work:ann@example.org\r\n"
      "item2.URL:https://example.org/~ann\r\n"
      "TEL;TYPE=CELL:0111\r\n"
      "TEL;TYPE=CELL:0222\r\n"
      "BDAY:19700101\r\n"
      "X-LONG:" +
      std::string(100, 'x') +
      "\r\n"
      "END:VCARD\r\n";
  std::vector<Card> once, twice;
  int bad = 0;
  ASSERT_TRUE(parseVCards(text, once, bad));
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once[0].mobile, "0111");
  const std::string saved = writeVCards(once);
  for (const char* kept : {"EMAIL;TYPE=work:ann@example.org", "item2.URL:https://example.org/~ann",
                           "TEL;TYPE=CELL:0222", "BDAY:19700101"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept;
  ASSERT_TRUE(parseVCards(saved, twice, bad));
  EXPECT_EQ(twice, once);
  EXPECT_EQ(writeVCards(twice), saved);
}

TEST(PhoneBook, DamagedFilesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"BEGIN:VCARD\r\nFN:A\r\n", 2},                // never ended
      {"hello\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", 1},  // text outside a card
      {"BEGIN:VCARD\r\nFN:A\r\nno colon here\r\nEND:VCARD\r\n", 3},
      {"BEGIN:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", 2},  // nested
  };
  for (const Case& c : cases) {
    std::vector<Card> cards{named("kept")};
    int bad = 0;
    EXPECT_FALSE(parseVCards(c.text, cards, bad)) << c.text;
    EXPECT_EQ(bad, c.line) << c.text;
    EXPECT_EQ(cards.size(), 1u) << "a failed read leaves the cards alone";
  }
  std::vector<Card> none{named("x")};
  int bad = 0;
  EXPECT_TRUE(parseVCards("", none, bad));
  EXPECT_TRUE(none.empty());
}

TEST(PhoneBook, CsvRoundTripAndForeignHeaders) {
  std::vector<Card> back;
  int bad = 0;
  ASSERT_TRUE(parseCsv(writeCsv(sample()), back, bad)) << bad;
  EXPECT_EQ(back, sample());

  ASSERT_TRUE(parseCsv("note,EMAIL,name\n\"says \"\"hi\"\"\",a@b,Bob\n\n", back, bad));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, "Bob");
  EXPECT_EQ(back[0].note, "says \"hi\"");

  EXPECT_FALSE(parseCsv("Company,Fax\nX,1\n", back, bad));
  EXPECT_EQ(bad, 1);
  EXPECT_FALSE(parseCsv("Name\nA\n\"B\nC\n", back, bad));
  EXPECT_EQ(bad, 3);
}

TEST(PhoneBook, SortedByNameAndSearchedAsTyped) {
  std::vector<Card> cards = {named("bob", "Acme"), named("Alice", "Zed"), named("Bob", "Able"),
                             named("carol")};
  sortCards(cards);
  std::vector<std::string> order;
  for (const Card& c : cards) order.push_back(c.name + "/" + c.company);
  EXPECT_EQ(order, (std::vector<std::string>{"Alice/Zed", "Bob/Able", "bob/Acme", "carol/"}));

  Card c = named("Ann Smith", "Widget Works", "555-0100");
  for (const char* q : {"", "ann", "SMI", "widget", "0100"}) EXPECT_TRUE(cardMatches(c, q)) << q;
  for (const char* q : {"bob", "5550100"}) EXPECT_FALSE(cardMatches(c, q)) << q;
}

}  // namespace
}  // namespace crv::office
