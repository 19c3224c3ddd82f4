// The office phone book: cards kept in one vCard 3.0 file (RFC 2426), a
// documented plain-text form that address books everywhere read, and
// imported or exported as CSV (RFC 4180). Texts are UTF-8 here; the screen
// shows them in code page 437.
//
// These four are the whole of the formats, bytes in and cards out and back,
// with no screen or drive behind them. Whatever the bytes, what either
// writer makes reads back as the same cards: bytes that are no UTF-8 and
// carriage returns that end no line are kept as they were read, so a load
// and save of a file changes nothing the cards hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crv::office {

struct Card {
  std::string name, company;
  std::string work, home, mobile, fax;  // phone numbers
  std::string address;                  // free text; may hold line breaks
  std::string note;
  // The card's other properties (EMAIL, URL, BDAY, a second number of a
  // kind ...), each its content line as read, unfolded: the book does not
  // show them but writes them back, so that a card from another address
  // book loses nothing by being saved here.
  std::vector<std::string> extra;
  bool operator==(const Card&) const = default;
};

// The cards of a vCard text, in file order. False when the text is not a
// sequence of BEGIN:VCARD ... END:VCARD blocks; `badLine` then names the
// first line that does not fit (1-based). Properties the book does not show
// are kept in `extra`.
bool parseVCards(std::string_view text, std::vector<Card>& cards, int& badLine);
// The cards as vCard 3.0: CR LF line ends, lines folded at 75 bytes.
std::string writeVCards(const std::vector<Card>& cards);

// CSV with a header line naming the columns (any order; "Name", "Company",
// "Work phone", "Home phone", "Mobile", "Fax", "Address", "Note", matched
// without regard to case; other columns ignored). False with `badLine` for a
// header without a Name column or an unterminated quote.
bool parseCsv(std::string_view text, std::vector<Card>& cards, int& badLine);
std::string writeCsv(const std::vector<Card>& cards);

// Sorted by name, then company, without regard to case.
void sortCards(std::vector<Card>& cards);
// Whether a typed search text occurs in the card's name, company or phone
// numbers, without regard to case; the empty text matches every card.
bool cardMatches(const Card& card, std::string_view query);

}  // namespace crv::office
