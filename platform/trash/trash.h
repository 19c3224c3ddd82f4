// The host's trash: where the content of a diskette goes when a utility is
// about to write over it ("the diskette was erased"), so that a wrong
// diskette can be taken back out of the desktop's trash instead of being
// lost.
#pragma once

#include <string>

namespace crv {

// Move a host file or directory into the user's trash (the desktop's
// freedesktop.org trash, on the file's own file system when it is another
// one). False, with the reason in *error, when it cannot; nothing is deleted
// then.
bool moveToTrash(const std::string& hostPath, std::string* error);

}  // namespace crv
