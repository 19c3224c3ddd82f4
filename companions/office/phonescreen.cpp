/*
 * Runs the phone book on the screen: a searchable list of names on the left, the chosen card on
 * the right, and a form to add or change one. Book reads the vCard file into cards_, and a change
 * is made on a copy of that vector, which store() writes to disk before taking it as the book's
 * own, so a failed save leaves memory as it was. The list works through shown_, indices into
 * cards_, so refilter() has to follow whatever replaces or reorders the cards. Card text is UTF-8;
 * what is typed and drawn is code page 437, converted at the border.
 */
#include "companions/office/phonescreen.h"

#include "companions/frame/frame.h"
#include "companions/frame/listbox.h"
#include "companions/office/phonebook.h"
#include "kit/dialog.h"
#include "kit/mouse.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/wholefile.h"
#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

using office::Card;

// The list box spans columns 2 to 30 and the card box 32 to 79, both on rows 3 to 23; row 24 below
// them holds the search text and the prompts.
constexpr int kTop = 3, kBottom = 23, kListRight = 30, kCardLeft = 32;
constexpr int kF7 = 65, kF8 = 66;

// Texts are UTF-8 in the file and code page 437 on the screen. A line
// break shows as " / ", a CR LF (as a spreadsheet's CSV holds them) too.
std::string toScreen(const std::string& utf8) {
  std::string out;
  // The loop has no step of its own: decodeUtf8 moves pos on. "12 Elm", CR LF, "York" comes out as
  // "12 Elm / York", because the CR is skipped when pos already stands on the line feed.
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t c;
    if (!decodeUtf8(utf8, pos, c)) c = '?';
    if (c == '\r' && pos < utf8.size() && utf8[pos] == '\n') continue;
    if (c == '\n') {
      out += " / ";
      continue;
    }
    int b = unicodeToCp437(c);
    // Catches a negative result as well as control codes, so neither reaches the screen as a raw
    // byte.
    out += static_cast<char>(b < 32 ? '?' : b);
  }
  return out;
}

std::string fromScreen(const std::string& cp437) {
  std::string out;
  // The byte must be unsigned: as a signed char, a code above 127 would be negative, pass the test
  // below 128 and be copied without conversion.
  for (unsigned char c : cp437)
    out += c < 128 ? std::string(1, static_cast<char>(c)) : cp437ToUtf8(c);
  return out;
}

struct Field {
  const char* label;
  std::string Card::*member;
};
// The order here is the order of the rows in both the card view and the form: entry i sits on row
// 5 + 2 * i, so Name is on row 5 and Note on row 19. The last entry is also the one where Enter
// keeps the card.
constexpr Field kFields[] = {{"Name", &Card::name},       {"Company", &Card::company},
                             {"Work phone", &Card::work}, {"Home phone", &Card::home},
                             {"Mobile", &Card::mobile},   {"Fax", &Card::fax},
                             {"Address", &Card::address}, {"Note", &Card::note}};

// A file named *.CSV is read and written as CSV, any other as vCard.
bool isCsvName(const std::string& name) {
  const std::string upper = dosUpper(name);
  // The length test keeps the subtraction from wrapping below zero on short names. A bare ".CSV"
  // fails it and counts as vCard; "a.csv" passes.
  return upper.size() > 4 && upper.substr(upper.size() - 4) == ".CSV";
}

class Book {
 public:
  explicit Book(std::string file) : file_(std::move(file)) {}
  bool load();
  void run();

 private:
  void refilter();
  void draw();
  void drawCard(const Card* c);
  bool edit(Card& card, const char* title);
  bool store(std::vector<Card> next);
  void importFile();
  void exportFile();
  Card* chosen();

  std::string file_;
  FileVersion read_;  // the file as it was when it was read or last written
  // Kept sorted by name and company; replaced as a whole by load() and store().
  std::vector<Card> cards_;
  // Ascending, and parallel to the list box: row i of the list is cards_[shown_[i]].
  std::vector<size_t> shown_;  // indices of the cards that match the search
  // In code page 437 as typed; refilter() converts it before matching.
  std::string search_;
  ListBox list_{kTop, 2, kBottom, kListRight, "Names"};
};

bool Book::load() {
  Dos& dos = drives();
  // Taken before the bytes are read: a change made meanwhile shows at the
  // next save.
  FileVersion version = fileVersion(dos, file_);
  Resolved r;
  if (dos.resolve(file_, r) != doserr::kOk || !r.exists) {
    cards_.clear();
    read_ = std::move(version);
    return true;  // a new phone book
  }
  std::string bytes;
  if (int rc = readWholeFile(dos, file_, bytes)) {
    showMessage({std::string("The phone book cannot be read: ") + dosErrorText(rc), file_});
    return false;
  }
  int bad = 0;
  // parseVCards assigns cards_ only after the whole text has parsed, so a damaged file leaves the
  // earlier cards in place, and read_ is not moved on either.
  if (!office::parseVCards(bytes, cards_, bad)) {
    showMessage({"The phone book " + file_ + " is damaged at line " + std::to_string(bad) + ".",
                 "It is left as it is; mend or move it to use the phone book."});
    return false;
  }
  office::sortCards(cards_);
  read_ = std::move(version);
  return true;
}

// The cards written to the file and taken as the book's. False, the book
// left as it was, when they cannot be written; false too when another
// program changed the file since it was read and the user keeps that file,
// which the book then shows instead.
bool Book::store(std::vector<Card> next) {
  Dos& dos = drives();
  // Compared right before writing, to notice a change made since the last load or save.
  if (!sameVersion(fileVersion(dos, file_), read_)) {
    std::string answer;
    // Anything but an answer starting with Y keeps the file on disk, a cancelled prompt or an
    // empty answer included. The caller's `next` is then dropped and load() brings in the other
    // program's cards; if that fails, load() has already shown why.
    if (!promptLine(24, "The file has changed on disk. Overwrite it? (Y/N) ", answer) ||
        answer.empty() || (answer[0] != 'Y' && answer[0] != 'y')) {
      if (load())
        showMessage({"The change was not saved; the phone book shows", file_ + " as it is now."},
                    false);
      return false;
    }
  }
  office::sortCards(next);
  if (int rc = saveWholeFile(dos, file_, office::writeVCards(next))) {
    showMessage({std::string("The phone book was not saved: ") + dosErrorText(rc), file_});
    return false;
  }
  // Without taking the version anew, the next save would mistake this one for another program's
  // change.
  read_ = fileVersion(dos, file_);
  // From here shown_ and pointers from chosen() no longer fit the cards; callers run refilter()
  // before using them again.
  cards_ = std::move(next);
  return true;
}

void Book::refilter() {
  // Sorting comes first because shown_ records positions. The sort is stable, so cards already in
  // order do not move.
  office::sortCards(cards_);
  shown_.clear();
  std::vector<std::string> names;
  const std::string query = fromScreen(search_);
  for (size_t i = 0; i < cards_.size(); ++i)
    if (office::cardMatches(cards_[i], query)) {
      shown_.push_back(i);
      std::string n = toScreen(cards_[i].name);
      // '&' marks a hot letter in a list; a name keeps its own.
      std::string escaped;
      for (char c : n) escaped += c == '&' ? "+" : std::string(1, c);
      names.push_back(escaped.empty() ? "(no name)" : escaped);
    }
  list_.setItems(names);
}

Card* Book::chosen() {
  int s = list_.selected();
  // The pointer leads into cards_ itself and holds only until the vector is replaced or sorted
  // again, so callers copy the card before changing it.
  return s < 0 ? nullptr : &cards_[shown_[static_cast<size_t>(s)]];
}

void Book::drawCard(const Card* c) {
  DRAWBOX(kTop, kCardLeft, kBottom, 79, 4, kDlgFg, kDlgBg, " Card ");
  for (size_t i = 0; i < std::size(kFields); ++i) {
    std::string label = kFields[i].label;
    label.resize(12, ' ');
    std::string value = c ? toScreen(c->*kFields[i].member) : "";
    value = value.substr(0, 31);
    value.resize(31, ' ');
    FASTPRNT(label, kTop + 2 + 2 * static_cast<int>(i), kCardLeft + 2, makeAttr(kDlgFg, kDlgBg));
    // The value takes 31 columns, 46 to 76, which keeps it inside the box border at column 79;
    // longer text is cut at its end.
    FASTPRNT(value, kTop + 2 + 2 * static_cast<int>(i), kCardLeft + 14, makeAttr(15, kDlgBg));
  }
}

void Book::draw() {
  list_.draw();
  drawCard(chosen());
  std::string s = " Search: " + search_;
  s.resize(80, ' ');
  FASTPRNT(s, 24, 1, makeAttr(0, 3));
  drawKeyLine(
      "F1 Help  type to search  Ins Add  Enter Edit  Del Delete  F7 Import  F8 Export  Esc");
}

// The card form: Up/Down or Tab between fields, Enter on the last field or
// F2 keeps the card, Esc gives up.
bool Book::edit(Card& card, const char* title) {
  Machine& m = pc();
  // Edits go to a copy, so Esc leaves the caller's card untouched. The copy also carries `extra`,
  // so properties the form does not show survive an edit.
  Card work = card;
  std::vector<std::string> texts;
  for (const Field& f : kFields) texts.push_back(toScreen(work.*f.member));
  size_t at = 0;
  const int attr = makeAttr(kDlgFg, kDlgBg);
  m.console.showCursor(true);
  bool kept = false;
  for (;;) {
    DRAWBOX(kTop, kCardLeft, kBottom, 79, 4, kDlgFg, kDlgBg, std::string(" ") + title + " ");
    for (size_t i = 0; i < texts.size(); ++i) {
      std::string label = kFields[i].label;
      label.resize(12, ' ');
      // Typing happens at the end of the text, so a long one shows its tail: of 40 characters, the
      // last 30.
      std::string value = texts[i].size() > 30 ? texts[i].substr(texts[i].size() - 30) : texts[i];
      value.resize(31, ' ');
      const int row = kTop + 2 + 2 * static_cast<int>(i);
      FASTPRNT(label, row, kCardLeft + 2, attr);
      FASTPRNT(value, row, kCardLeft + 14, i == at ? makeAttr(15, 0) : makeAttr(15, kDlgBg));
    }
    drawKeyLine("Tab/Up/Down Field  Enter Next  F2 Keep the card  Esc Give up");
    const int row = kTop + 2 + 2 * static_cast<int>(at);
    m.console.locate(row,
                     kCardLeft + 14 + static_cast<int>(std::min<size_t>(texts[at].size(), 33)));
    Input in = nextInput();
    if (in.is(keys::kEsc)) break;
    if (in.isExt(60) || (in.is(keys::kEnter) && at + 1 == texts.size())) {
      kept = true;
      break;
    }
    // Movement wraps at both ends. Adding size - 1 instead of subtracting 1 keeps the unsigned
    // index from going below zero: from field 0 of 8, (0 + 7) % 8 gives 7.
    if (in.is(keys::kTab) || in.is(keys::kEnter) || in.isExt(keys::kDown))
      at = (at + 1) % texts.size();
    else if (in.isExt(keys::kUp) || in.isExt(15))
      at = (at + texts.size() - 1) % texts.size();
    else if (in.clickRow) {
      // A click on a row between two fields matches none and leaves the current field as it is.
      for (size_t i = 0; i < texts.size(); ++i)
        if (in.clickRow == kTop + 2 + 2 * static_cast<int>(i)) at = i;
    } else if (in.is(keys::kBackspace)) {
      if (!texts[at].empty()) texts[at].pop_back();
    } else if (in.key.size() == 1 && static_cast<unsigned char>(in.key[0]) >= 32 &&
               texts[at].size() < 200) {
      texts[at] += in.key[0];
    }
  }
  m.console.showCursor(false);
  if (!kept) return false;
  // Converting to the screen loses line breaks and characters shown as '?', so only a field whose
  // screen text differs is rebuilt from it.
  for (size_t i = 0; i < texts.size(); ++i) {
    // A field left as it was keeps its own text (line breaks included).
    if (texts[i] != toScreen(work.*kFields[i].member))
      work.*kFields[i].member = fromScreen(texts[i]);
  }
  card = work;
  return true;
}

void Book::importFile() {
  std::string name;
  if (!promptLine(24, "Import cards from (a .CSV or .VCF file): ", name) || name.empty()) return;
  std::string bytes;
  if (int rc = readWholeFile(drives(), name, bytes)) {
    showMessage({"Cannot read " + name + ": " + dosErrorText(rc)});
    return;
  }
  std::vector<Card> got;
  int bad = 0;
  const bool csv = isCsvName(name);
  if (!(csv ? office::parseCsv(bytes, got, bad) : office::parseVCards(bytes, got, bad))) {
    showMessage({name + " cannot be read as " + (csv ? "CSV" : "vCard") + ": line " +
                 std::to_string(bad) + "."});
    return;
  }
  // Imported cards are added to the present ones, not merged: a card already in the book appears
  // twice. store() sorts them in, and reports its own failures, hence the silent return.
  std::vector<Card> next = cards_;
  next.insert(next.end(), got.begin(), got.end());
  if (!store(std::move(next))) return;
  showMessage({std::to_string(got.size()) + " cards imported from " + name + "."}, false);
}

void Book::exportFile() {
  std::string name;
  if (!promptLine(24, "Export the cards to (a .CSV or .VCF file): ", name) || name.empty()) return;
  const bool csv = isCsvName(name);
  // Writes every card, whatever the search shows. CSV holds just the eight columns, while vCard
  // also carries the properties in `extra`.
  if (int rc = saveWholeFile(drives(), name,
                             csv ? office::writeCsv(cards_) : office::writeVCards(cards_))) {
    showMessage({"Cannot write " + name + ": " + dosErrorText(rc)});
    return;
  }
  showMessage({std::to_string(cards_.size()) + " cards exported to " + name + "."}, false);
}

void Book::run() {
  clearWork();
  pc().console.showCursor(false);
  refilter();
  list_.select(0);
  for (;;) {
    draw();
    Input in = nextInput();
    if (in.is(keys::kEsc)) {
      // Esc works in two steps: the first clears a search, and with none it leaves the book.
      if (search_.empty()) return;
      search_.clear();
      refilter();
      continue;
    }
    if (list_.handle(in)) {
      // A click on the name already selected is turned into Enter, so it opens the card through
      // the branch below.
      if (!list_.clickedSelected()) continue;
      in = Input{};
      in.key = keys::ch(keys::kEnter);
    }
    if (in.isExt(keys::kIns)) {
      Card c;
      // The search text becomes the proposed name, so someone looked up and not found can be added
      // without typing the name again.
      c.name = fromScreen(search_);
      if (edit(c, "New card")) {
        std::vector<Card> next = cards_;
        next.push_back(c);
        store(std::move(next));
        // The search is cleared so that the new card is listed even if its name no longer matches;
        // it is then found by its contents, since sorting decides its place.
        search_.clear();
        refilter();
        for (size_t i = 0; i < shown_.size(); ++i)
          if (cards_[shown_[i]] == c) list_.select(static_cast<int>(i));
      }
    } else if (in.is(keys::kEnter)) {
      if (Card* c = chosen()) {
        Card edited = *c;
        if (edit(edited, "Edit card")) {
          std::vector<Card> next = cards_;
          // The index from shown_ fits `next` because it is a fresh copy of cards_ in the same
          // order; this has to happen before refilter().
          next[shown_[static_cast<size_t>(list_.selected())]] = edited;
          store(std::move(next));
        }
        refilter();
      }
    } else if (in.isExt(keys::kDel)) {
      Card* c = chosen();
      if (!c) continue;
      std::string answer;
      if (promptLine(24, "Delete the card of " + toScreen(c->name) + " (Y/N)? ", answer) &&
          !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y')) {
        std::vector<Card> next = cards_;
        next.erase(next.begin() +
                   static_cast<std::ptrdiff_t>(shown_[static_cast<size_t>(list_.selected())]));
        store(std::move(next));
        refilter();
      }
    } else if (in.isExt(kF7)) {
      importFile();
      refilter();
    } else if (in.isExt(kF8)) {
      exportFile();
    } else if (in.is(keys::kBackspace)) {
      if (!search_.empty()) search_.pop_back();
      refilter();
      // The matches change with each key, so the choice returns to the first of them.
      list_.select(0);
    } else if (in.key.size() == 1 && static_cast<unsigned char>(in.key[0]) >= 32) {
      search_ += in.key[0];
      refilter();
      list_.select(0);
    }
  }
}

}  // namespace

void PHONEBOOK(const std::string& file) {
  Book book(file);
  // When load() fails it has already told the user, and the screen is not opened, so a damaged
  // file cannot be overwritten from here.
  if (book.load()) book.run();
}

}  // namespace crv
