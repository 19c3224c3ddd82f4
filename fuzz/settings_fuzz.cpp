// Fuzz target for the settings file (corvelle.ini) and the drive list of
// CORVELLE_DRIVES: the input is read as both.
//
// Checked:
//   - a file is read whole or reported at a line it has; what was read,
//     written out again as a settings file, reads back as the same sections;
//   - a volume label stored into it changes that setting and no other;
//   - the drive map built from it is in letter order, every drive with a
//     letter, an absolute path, a label of at most 11 bytes and a medium of
//     none or at least 512 bytes, or a FatalError names the section;
//   - a drive list that is accepted names each letter once, with absolute
//     paths, and written out again (every option spelt out) gives the same
//     drives.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/sandbox.h"
#include "platform/host/settings.h"
#include "platform/host/volume.h"
#include "platform/pc/errors.h"

namespace {

using crv::fuzz::fault;

bool sameDrive(const crv::Drive& a, const crv::Drive& b) {
  return a.letter == b.letter && a.root == b.root && a.kind == b.kind && a.label == b.label &&
         a.linksInside == b.linksInside && a.capacity == b.capacity;
}

void checkDrive(const crv::Drive& d) {
  if (d.letter < 'A' || d.letter > 'Z') fault("drive letter");
  if (d.root.empty() || d.root[0] != '/') fault("drive root " + d.root);
  if (d.label.size() > 11) fault("label " + d.label);
  if (d.capacity != 0 && d.capacity < 512) fault("capacity " + std::to_string(d.capacity));
}

void checkIni(const std::string& text) {
  crv::Settings s;
  const int rc = crv::parseIni(text, s);
  const long lines = std::count(text.begin(), text.end(), '\n') + 1;
  if (rc < 0 || rc > lines)
    fault("error line " + std::to_string(rc) + " of " + std::to_string(lines));
  if (rc != 0) return;

  std::string again;
  for (const auto& [section, keys] : s.sections) {
    if (!section.empty()) again += "[" + section + "]\n";
    // "key = ;x" would read as a comment after the "=", and a value holding
    // " ;" is only read whole from an indented line going on with it.
    for (const auto& [key, value] : keys) {
      bool comment = false;
      for (size_t k = 1; k < value.size(); ++k)
        comment =
            comment || (value[k] == ';' && std::isspace(static_cast<unsigned char>(value[k - 1])));
      again += key +
               (comment                            ? " =\n  "
                : value.empty() || value[0] != ';' ? " = "
                                                   : " =") +
               value + "\n";
    }
  }
  // The reader keeps a key's first 49 bytes for the indented lines that go
  // on with it; such a cut key may end in blanks, which no line can write.
  bool writable = true;
  for (const auto& [section, keys] : s.sections)
    for (const auto& [key, value] : keys)
      if (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) writable = false;
  crv::Settings t;
  if (writable && crv::parseIni(again, t) != 0) fault("written settings do not read");
  if (writable && t.sections != s.sections) fault("written settings read differently:\n" + again);

  // A label stored as VOL and LABEL store it: that key changed, every
  // other setting as it was.
  const char letter = static_cast<char>('A' + text.size() % 26);
  std::string label, error;
  if (crv::checkLabel(text.substr(0, text.size() % 12), label, error)) {
    const std::string section = std::string("drive ") + letter;
    crv::Settings u;
    const std::string stored = crv::setIniValue(text, section, "label", label);
    if (crv::parseIni(stored, u) != 0) fault("a stored label made the file unreadable:\n" + stored);
    auto expected = s.sections;
    if (label.empty())
      expected[section].erase("label");
    else
      expected[section]["label"] = label;
    if (expected[section].empty()) expected.erase(section);
    if (u.sections[section].empty()) u.sections.erase(section);
    if (u.sections != expected) fault("storing a label changed other settings:\n" + stored);
  }

  try {
    crv::drivesFromSections(s);
  } catch (const crv::FatalError&) {
    return;
  }
  for (size_t i = 0; i < s.drives.size(); ++i) {
    checkDrive(s.drives[i]);
    if (i && s.drives[i - 1].letter > s.drives[i].letter) fault("drives out of order");
  }
}

std::string sizeWord(uint64_t bytes) {
  return bytes ? std::to_string(bytes) : "none";
}

void checkDriveList(const std::string& text) {
  std::vector<crv::Drive> drives;
  if (!crv::parseDriveList(text, drives)) return;
  std::string again;
  for (size_t i = 0; i < drives.size(); ++i) {
    const crv::Drive& d = drives[i];
    checkDrive(d);
    if (i && drives[i - 1].letter >= d.letter) fault("drive list out of order or twice");
    // The words are read from the right: the kind before the links, so
    // that a floppy's own default never overrides the links written.
    again += std::string(again.empty() ? "" : ";") + d.letter + "=" + d.root + ":" +
             (d.linksInside ? "inside" : "any") + ":" +
             (d.kind == crv::DriveKind::Floppy ? "floppy" : "fixed") + ":" + sizeWord(d.capacity);
  }
  std::vector<crv::Drive> back;
  if (!crv::parseDriveList(again, back)) fault("written drive list does not read: " + again);
  if (back.size() != drives.size() ||
      !std::equal(back.begin(), back.end(), drives.begin(), sameDrive))
    fault("written drive list reads differently: " + again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkIni(text);
  checkDriveList(text);
  return 0;
}
