// SCAN drive: [drive: ...] | path ... [/options]
//
// A virus scan of DOS drives and paths (a drive or a directory with all it
// holds, or one file) with the ClamAV engine and its signature database,
// reported in DOS's console: each directory as it is scanned, each infected
// file with the name of the signature found, and a summary. The database
// comes from CORVELLE_SCAN_DB, else [scan] database in the settings file,
// else ClamAV's own directory; without signatures SCAN says so and stops.
// It never downloads anything. Switches are taken and ignored, as the
// engine needs none. Errorlevel: 0 nothing found, 1 infected files found,
// 2 nothing could be scanned (no database, a bad drive or path). Run in the
// PC screen it waits for a key at the end, as the shell draws over the
// screen as soon as it ends.
#pragma once

#include "dosprogs/utilities/console.h"

namespace crv {

constexpr int kScanAborted = 2;

int SCAN(UtilContext& u, const UtilArgs& args);

// Where the signatures are read from (see above).
std::string scanDatabase(const Settings* settings);

}  // namespace crv
