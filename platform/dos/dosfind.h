// Directory searches over the drive layer as the commands of our DOS use
// them: every entry find first / find next gives, decoded from the search
// record, and the parts of a DOS path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace crv {

struct DosEntry {
  std::string name;  // 8.3, as listed
  // The host name in code page 437 where it is not the 8.3 name itself
  // ("My Long Name.txt", "readme.txt"), else "".
  std::string longName;
  uint8_t attr = 0;
  uint64_t size = 0;
  DosStamp stamp;
};

// Every entry find first / find next gives for the spec and mask, the volume
// label left out; the DOS error of find first when there is none.
int findEntries(Dos& dos, const std::string& spec, uint8_t mask, std::vector<DosEntry>& out);

// The subdirectories of a directory (a DOS path ending in "\\"), hidden and
// system ones too, without "." and "..", in listing order.
std::vector<DosEntry> findSubdirs(Dos& dos, const std::string& dir);

// The attribute bit of one of DOS's letters R H S A D (either case), 0 for
// any other character.
uint8_t attributeOfLetter(char letter);

// The directory part of a DOS path, with its "\" or ":" ("C:\X\" of
// "C:\X\A.TXT", "A:" of "A:B.TXT", "" of "B.TXT"), and the name after it.
std::string dosDirPart(const std::string& path);
std::string dosNamePart(const std::string& path);

// The path to list: a directory (or "X:", or a path ending in "\") becomes
// its "*.*".
std::string dosListSpec(Dos& dos, const std::string& path);

}  // namespace crv
