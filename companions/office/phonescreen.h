// The phone book's screen: the cards in a sorted list filtered as a search
// text is typed, the chosen card beside it, and the keys to add, edit,
// delete, import and export. The cards live in the home directory's
// DATA\PHONE.VCF and are saved whole after every change.
#pragma once

#include <string>

namespace crv {

// The phone book kept in `file` (a DOS path).
void PHONEBOOK(const std::string& file);

}  // namespace crv
