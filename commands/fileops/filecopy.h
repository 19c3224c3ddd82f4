// The shell's own copy and rename of one file. Both run under the
// critical-error trap, so a disk error comes back as a return code
// (19 + critical-error number) instead of a question to the user.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"

namespace crv {

// Copy source to target (full paths) in 1024-byte blocks; the copy gets the
// source's date and time and no attributes, and replaces an existing target.
// code: 0 success; 2 a name empty or too long, or a step after opening the
// source failed (the target is the source itself, date and time, create,
// read, write, a short write); else the DOS error of opening the source or
// closing the copy. The copy is written beside the target and put in its
// place in one rename when complete: a copy that fails, or is killed,
// leaves the old target whole (or no target). A target named like the
// source (a copy into a directory) takes the source's host name.
void FILECOPY(const std::string& source, const std::string& target, int& code);

// FILECOPY of a source picked earlier: refused (code 2) unless the source
// still is the pinned entry. durable puts the copy on disk before it
// counts as done, for a move that deletes the source next.
void copyPinned(const std::string& source, const std::string& target, const Pin& pinned,
                bool durable, int& code);

// Up to limit bytes from handle in to handle out through the block; false
// at the first failed read or write, or a write that stored fewer bytes.
// Run under the critical-error trap.
bool copyBlocks(Dos& dos, int in, int out, char* block, size_t size, uint64_t limit = UINT64_MAX);

// Rename old to new (full paths on one drive). code: 0 success; 2 a name
// empty or too long; else the DOS error of the rename (2, 3, 5 when the new
// name exists, 17 another drive) or 19 + critical-error number.
void FILERENAME(const std::string& oldName, const std::string& newName, int& code);

}  // namespace crv
