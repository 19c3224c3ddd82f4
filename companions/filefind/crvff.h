// File Find: looks for files by a DOS wildcard pattern on whole drives or
// in the directories given, and prints each match as it is found.
//
//   CRVFF pattern [d: | d:\dir ...] [/N] [/P]
//
// Without places every fixed drive is searched from its root. Subdirectories
// are searched too unless /N is given; /P stops after each full screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "companions/frame/frame.h"
#include "platform/dos/dos.h"

namespace crv {

const CompanionInfo& fileFindInfo();

struct FindRequest {
  std::string pattern;              // upper case
  std::vector<std::string> places;  // DOS directories ("C:\", "H:\WORK")
  bool subdirs = true;
  bool pagewise = false;
};

// The command line; false with the message to show when it is not usable.
bool parseFindLine(const std::string& tail, FindRequest& req, std::string& error);

// Whether an entry matches: its 8.3 name by DOS's field rules, or its host
// name, where "*" is any run of characters and "?" any one, in any case.
bool nameMatches(std::string_view pattern, std::string_view alias, std::string_view host);

// One match: the DOS path and the host name of the file, its size and stamp.
struct Found {
  std::string dosPath;
  std::string host;
  uint64_t size = 0;
  DosStamp stamp{};
};

// Walk the places depth-first in listing order. found() hears each match;
// between directories keepGoing() is asked whether to go on. Directories
// that cannot be read are skipped. Returns false when keepGoing stopped it.
bool findFiles(const FindRequest& req, const std::function<void(const Found&)>& found,
               const std::function<bool()>& keepGoing);

// The program: the command tail is the line typed into the File Find box.
void CRVFF(const std::string& tail);

}  // namespace crv
