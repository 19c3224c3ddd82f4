// Fuzz target for the phone book's files: the input is read as a vCard file
// and as a CSV file, and whatever is read must survive being saved.
//
// Checked, for each form that reads:
//   - load, save, load gives the same cards, and saving those gives the same
//     text again;
//   - the saved vCard text is CR LF lines of at most 75 bytes, folded only
//     (the rest of the fold is the reader's to undo, which the round trip checks);
//   - the cards go through the other form unchanged as well (vCard to CSV
//     and back, CSV to vCard and back);
//   - every card is found by its own name, and sorting keeps every card.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "companions/office/phonebook.h"
#include "fuzz/sandbox.h"

namespace {

using crv::fuzz::fault;
using crv::office::Card;

void checkVCardText(const std::string& text) {
  size_t b = 0;
  while (b < text.size()) {
    const size_t e = text.find("\r\n", b);
    if (e == std::string::npos) fault("saved vCard text does not end in CR LF");
    if (e - b > 75) fault("saved vCard line longer than 75 bytes");
    if (text.find('\n', b) != e + 1) fault("a bare LF in saved vCard text");
    b = e + 2;
  }
}

void checkCards(const std::vector<Card>& cards) {
  for (const Card& c : cards)
    if (!crv::office::cardMatches(c, c.name)) fault("a card not found by its name");
  std::vector<Card> sorted = cards;
  crv::office::sortCards(sorted);
  if (!std::is_permutation(sorted.begin(), sorted.end(), cards.begin(), cards.end()))
    fault("sorting lost a card");
}

void viaVCard(const std::vector<Card>& cards, const char* from) {
  const std::string text = crv::office::writeVCards(cards);
  checkVCardText(text);
  std::vector<Card> back;
  int bad = 0;
  if (!crv::office::parseVCards(text, back, bad))
    fault(std::string("saved vCards of ") + from + " do not load, line " + std::to_string(bad));
  if (back != cards) fault(std::string("cards of ") + from + " changed through vCard");
  if (crv::office::writeVCards(back) != text) fault("saving again gives another vCard text");
}

void viaCsv(const std::vector<Card>& cards, const char* from) {
  const std::string text = crv::office::writeCsv(cards);
  std::vector<Card> back;
  int bad = 0;
  if (!crv::office::parseCsv(text, back, bad))
    fault(std::string("saved CSV of ") + from + " does not load, line " + std::to_string(bad));
  // CSV has a column for each field the book shows and none for the
  // properties it only keeps (a vCard's mail address ...).
  std::vector<Card> shown = cards;
  for (Card& c : shown) c.extra.clear();
  if (back != shown) fault(std::string("cards of ") + from + " changed through CSV");
  if (crv::office::writeCsv(back) != text) fault("saving again gives another CSV text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Card> cards;
  int bad = 0;
  if (crv::office::parseVCards(text, cards, bad)) {
    checkCards(cards);
    viaVCard(cards, "a vCard file");
    viaCsv(cards, "a vCard file");
  } else if (bad < 1) {
    fault("a vCard error without its line");
  }
  cards.clear();
  if (crv::office::parseCsv(text, cards, bad)) {
    checkCards(cards);
    viaCsv(cards, "a CSV file");
    viaVCard(cards, "a CSV file");
  } else if (bad < 1) {
    fault("a CSV error without its line");
  }
  return 0;
}
