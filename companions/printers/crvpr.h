// crvpr, Printers: the printers of the machine's print spooler with their
// state and the default marked, the queue of the chosen one, printing a DOS
// file picked with the shell's file selector (text as text, code page 437
// turned into UTF-8, a number of copies; other files as they are), and
// cancelling a job.
#pragma once

#include <string>

#include "companions/frame/frame.h"

namespace crv {

const CompanionInfo& printersInfo();
// Runs until Esc; the program then starts the shell again.
void CRVPR(const std::string& tail);

// A file's bytes as they go to the printer: text (no zero bytes, at most a
// DOS end-of-file mark at the end) from code page 437 into UTF-8 without the
// mark, and true; anything else unchanged, and false.
bool printableText(std::string& bytes);

}  // namespace crv
