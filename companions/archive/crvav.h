// Archive Viewer: lists an archive's entries in a framed, scrolling list
// and lets the user view them, tag them, extract them into a directory and
// test the archive. It replaces the shell and starts it again at the end.
#pragma once

#include <string>

#include "companions/archive/arcread.h"
#include "companions/frame/frame.h"

namespace crv {

const CompanionInfo& archiveViewInfo();

// The list of an archive (a DOS path) until Esc; bad input is reported in a
// box. Returns when the user leaves.
void VIEWARC(const std::string& dosPath);

// The program: the archive from the command tail, else chosen with the
// shell's file selector; ends by starting the shell again.
[[noreturn]] void CRVAV(const std::string& tail);

// One row of the list: tag mark, name, size, packed size, ratio, date, time.
std::string entryRow(const ArchiveEntry& e, bool tagged);

}  // namespace crv
