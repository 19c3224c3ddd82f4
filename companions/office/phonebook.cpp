#include "companions/office/phonebook.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/dos/dosnames.h"

namespace crv::office {

namespace {

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

bool containsText(std::string_view hay, std::string_view needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                     [](char x, char y) { return lower(x) == lower(y); }) != hay.end();
}

// Lines of a text, with CR LF or LF ends.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find('\n', b);
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = text.substr(b, e - b);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    b = e + 1;
  }
  return lines;
}

// ---- vCard values: "\\", "\,", "\;" and "\n" escape the characters that
// separate components and the line break.
// A carriage return stays as it is: only one before a line feed ends a
// line, so one anywhere else in a value reads back as itself.
std::string escapeValue(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\\' || c == ',' || c == ';')
      out += '\\', out += c;
    else
      out += c;
  }
  return out;
}

// The components of a structured value, unescaped.
std::vector<std::string> components(std::string_view v) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c == '\\' && i + 1 < v.size()) {
      char n = v[++i];
      parts.back() += (n == 'n' || n == 'N') ? '\n' : n;
    } else if (c == ';') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::string unescapeValue(std::string_view v) {
  std::vector<std::string> parts = components(v);
  std::string out = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) out += ";" + parts[i];
  return out;
}

bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A content line folded so that no line exceeds 75 bytes, never inside a
// UTF-8 sequence. A sequence has at most three bytes after its lead, so a
// longer run of continuation bytes (a code page 437 or damaged text, kept
// as it was read) is no character and is cut at the limit itself.
void appendFolded(std::string& out, const std::string& line) {
  size_t pos = 0, limit = 75;
  while (line.size() - pos > limit) {
    size_t cut = pos + limit;
    for (int back = 0; back < 3 && isContinuation(line[cut]); ++back) --cut;
    if (isContinuation(line[cut])) cut = pos + limit;
    out.append(line, pos, cut - pos);
    out += "\r\n ";
    pos = cut;
    limit = 74;  // the leading blank counts
  }
  out.append(line, pos, std::string::npos);
  out += "\r\n";
}

// The TYPE values of a property's parameters ("TEL;TYPE=WORK,VOICE" or the
// older bare "TEL;WORK"), upper case.
std::string phoneKind(std::string_view params) {
  const std::string u = dosUpper(params);
  if (u.find("CELL") != std::string::npos) return "CELL";
  if (u.find("FAX") != std::string::npos) return "FAX";
  if (u.find("HOME") != std::string::npos) return "HOME";
  return "WORK";
}

// ---- CSV
constexpr std::array<const char*, 8> kColumns = {"Name",   "Company", "Work phone", "Home phone",
                                                 "Mobile", "Fax",     "Address",    "Note"};

std::string* field(Card& c, size_t column) {
  std::string* fields[] = {&c.name,   &c.company, &c.work,    &c.home,
                           &c.mobile, &c.fax,     &c.address, &c.note};
  return column < 8 ? fields[column] : nullptr;
}

std::string csvField(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The records of a CSV text; a quoted field may hold commas, quotes doubled
// and line breaks, all kept as they are. Outside quotes a CR LF (or a CR
// ending the text) ends a record as a line feed does, and a carriage return
// on its own is part of the field. False for an unterminated quote (badLine
// = its line).
bool csvRecords(std::string_view text, std::vector<std::vector<std::string>>& rows, int& badLine) {
  std::vector<std::string> row(1);
  bool quoted = false, any = false;
  int line = 1, quoteLine = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        row.back() += '"', ++i;
      else if (c == '"')
        quoted = false;
      else {
        if (c == '\n') ++line;
        row.back() += c;
      }
      continue;
    }
    if (c == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) continue;
    if (c == '"')
      quoted = true, quoteLine = line, any = true;
    else if (c == ',')
      row.emplace_back(), any = true;
    else if (c == '\n') {
      if (any) rows.push_back(std::move(row));
      row.assign(1, {});
      any = false;
      ++line;
    } else
      row.back() += c, any = true;
  }
  if (quoted) {
    badLine = quoteLine;
    return false;
  }
  if (any) rows.push_back(std::move(row));
  return true;
}

}  // namespace

bool parseVCards(std::string_view text, std::vector<Card>& cards, int& badLine) {
  std::vector<std::string_view> raw = splitLines(text);
  // Unfold: a line starting with a blank or tab continues the one before.
  std::vector<std::pair<std::string, int>> lines;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (!raw[i].empty() && (raw[i][0] == ' ' || raw[i][0] == '\t') && !lines.empty())
      lines.back().first.append(raw[i].substr(1));
    else
      lines.emplace_back(std::string(raw[i]), static_cast<int>(i) + 1);
  }
  std::vector<Card> found;
  bool inCard = false;
  Card card;
  for (auto& [line, number] : lines) {
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      badLine = number;
      return false;
    }
    const std::string& whole = line;
    std::string_view head = std::string_view(line).substr(0, colon);
    std::string_view value = std::string_view(line).substr(colon + 1);
    // A group prefix ("item1.TEL") names nothing we keep apart.
    if (size_t dot = head.find('.'); dot != std::string_view::npos && dot < head.find(';'))
      head.remove_prefix(dot + 1);
    std::string_view prop = head.substr(0, head.find(';'));
    std::string_view params = head.substr(prop.size());
    if (sameText(prop, "BEGIN") && sameText(value, "VCARD")) {
      if (inCard) {
        badLine = number;
        return false;
      }
      inCard = true;
      card = Card{};
      continue;
    }
    if (!inCard) {
      badLine = number;
      return false;
    }
    if (sameText(prop, "END") && sameText(value, "VCARD")) {
      inCard = false;
      found.push_back(std::move(card));
    } else if (sameText(prop, "FN")) {
      card.name = unescapeValue(value);
    } else if (sameText(prop, "N") && card.name.empty()) {
      // Family;Given;Additional;Prefix;Suffix, shown as "Given Family".
      std::vector<std::string> n = components(value);
      card.name = n.size() > 1 && !n[1].empty() ? n[1] + (n[0].empty() ? "" : " " + n[0]) : n[0];
    } else if (sameText(prop, "ORG")) {
      card.company = components(value)[0];
    } else if (sameText(prop, "TEL")) {
      std::string kind = phoneKind(params);
      std::string& slot = kind == "CELL"   ? card.mobile
                          : kind == "FAX"  ? card.fax
                          : kind == "HOME" ? card.home
                                           : card.work;
      if (slot.empty())
        slot = unescapeValue(value);
      else
        card.extra.push_back(whole);
    } else if (sameText(prop, "ADR") && card.address.empty()) {
      std::string text;
      for (const std::string& part : components(value))
        if (!part.empty()) text += (text.empty() ? "" : "\n") + part;
      card.address = text;
    } else if (sameText(prop, "NOTE") && card.note.empty()) {
      card.note = unescapeValue(value);
    } else if (!sameText(prop, "VERSION") && !sameText(prop, "N")) {
      card.extra.push_back(whole);
    }
  }
  if (inCard) {
    badLine = lines.empty() ? 1 : lines.back().second;
    return false;
  }
  cards = std::move(found);
  return true;
}

std::string writeVCards(const std::vector<Card>& cards) {
  std::string out;
  for (const Card& c : cards) {
    appendFolded(out, "BEGIN:VCARD");
    appendFolded(out, "VERSION:3.0");
    appendFolded(out, "FN:" + escapeValue(c.name));
    appendFolded(out, "N:" + escapeValue(c.name) + ";;;;");
    if (!c.company.empty()) appendFolded(out, "ORG:" + escapeValue(c.company));
    const std::pair<const char*, const std::string*> phones[] = {
        {"WORK,VOICE", &c.work}, {"HOME,VOICE", &c.home}, {"CELL", &c.mobile}, {"FAX", &c.fax}};
    for (auto& [type, number] : phones)
      if (!number->empty())
        appendFolded(out, std::string("TEL;TYPE=") + type + ":" + escapeValue(*number));
    if (!c.address.empty()) appendFolded(out, "ADR:;;" + escapeValue(c.address) + ";;;;");
    if (!c.note.empty()) appendFolded(out, "NOTE:" + escapeValue(c.note));
    for (const std::string& line : c.extra) appendFolded(out, line);
    appendFolded(out, "END:VCARD");
  }
  return out;
}

bool parseCsv(std::string_view text, std::vector<Card>& cards, int& badLine) {
  std::vector<std::vector<std::string>> rows;
  if (!csvRecords(text, rows, badLine)) return false;
  if (rows.empty()) {
    cards.clear();
    return true;
  }
  std::vector<int> columnOf(rows[0].size(), -1);
  bool hasName = false;
  for (size_t i = 0; i < rows[0].size(); ++i)
    for (size_t k = 0; k < kColumns.size(); ++k)
      if (sameText(rows[0][i], kColumns[k])) {
        columnOf[i] = static_cast<int>(k);
        hasName = hasName || k == 0;
      }
  if (!hasName) {
    badLine = 1;
    return false;
  }
  std::vector<Card> found;
  for (size_t r = 1; r < rows.size(); ++r) {
    Card c;
    for (size_t i = 0; i < rows[r].size() && i < columnOf.size(); ++i)
      if (columnOf[i] >= 0) *field(c, static_cast<size_t>(columnOf[i])) = rows[r][i];
    found.push_back(std::move(c));
  }
  cards = std::move(found);
  return true;
}

std::string writeCsv(const std::vector<Card>& cards) {
  std::string out;
  for (size_t k = 0; k < kColumns.size(); ++k) out += (k ? "," : "") + std::string(kColumns[k]);
  out += "\r\n";
  for (Card c : cards) {
    for (size_t k = 0; k < kColumns.size(); ++k) out += (k ? "," : "") + csvField(*field(c, k));
    out += "\r\n";
  }
  return out;
}

void sortCards(std::vector<Card>& cards) {
  auto key = [](const Card& c) {
    std::string k = c.name + '\x01' + c.company;
    for (char& ch : k) ch = lower(ch);
    return k;
  };
  std::stable_sort(cards.begin(), cards.end(),
                   [&](const Card& a, const Card& b) { return key(a) < key(b); });
}

bool cardMatches(const Card& card, std::string_view query) {
  if (query.empty()) return true;  // a card with nothing searchable is listed too
  for (const std::string* f : {&card.name, &card.company, &card.work, &card.home, &card.mobile})
    if (containsText(*f, query)) return true;
  return false;
}

}  // namespace crv::office
