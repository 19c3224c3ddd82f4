// DISKCOPY [source: [target:]] [/1] [/V]
//
// Copies a whole floppy-kind drive onto another, or onto the same one with
// the diskettes swapped between reading and writing: every directory and
// file with its dates and attributes. The target's old content goes to the
// host's trash first, and what was written is read back and compared.
// Fixed drives are refused with DOS's words, and so are two drives of
// different sizes. Errorlevel: 0 done, 1 a compare error, 2 ended by the
// user, 3 a fatal error, 4 a bad command line or drive.
#pragma once

#include "dosprogs/utilities/console.h"

namespace crv {

constexpr int kDiskcopyAborted = 2;

int DISKCOPY(UtilContext& u, const UtilArgs& args);

}  // namespace crv
