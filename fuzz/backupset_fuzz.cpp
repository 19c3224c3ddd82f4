// Fuzz target for the backup set RESTORE reads: the control file and the
// catalogue, the pax archive of the files. The input is a control file's
// text, a NUL, and an archive's bytes.
//
// Checked:
//   - a control file that reads, written out again, reads as the same;
//   - RESTORE over the set (the control file as read, its length and
//     checksum made those of the archive, so that the archive itself is
//     reached) ends with one of its errorlevels and writes nothing outside
//     the target drive: the backup drive and the rest of the host are
//     exactly as before (a link the archive holds is made as a link and
//     never written through), and no temporary file is left there.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dosprogs/utilities/backupset.h"
#include "dosprogs/utilities/console.h"
#include "dosprogs/utilities/restore.h"
#include "fuzz/sandbox.h"
#include "platform/pc/clock.h"
#include "platform/pc/errors.h"

namespace {

using crv::fuzz::fault;

bool same(const crv::BackupControl& a, const crv::BackupControl& b) {
  return a.set == b.set && a.disk == b.disk && a.last == b.last && a.source == b.source &&
         a.date == b.date && a.time == b.time && a.bytes == b.bytes && a.checksum == b.checksum &&
         a.entries == b.entries && a.continuesAt == b.continuesAt &&
         a.continuesTotal == b.continuesTotal && a.continued == b.continued;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string control(input.substr(0, nul));
  const std::string archive(nul == std::string_view::npos ? std::string_view()
                                                          : input.substr(nul + 1));

  crv::BackupControl c;
  if (crv::parseBackupControl(control, c)) {
    crv::BackupControl again;
    const std::string text = crv::backupControlText(c);
    if (!crv::parseBackupControl(text, again)) fault("a written control file does not read");
    if (!same(c, again)) fault("a written control file reads differently:\n" + text);
  } else {
    c = crv::BackupControl{};
    c.set = "19920204093000";
  }
  c.disk = 1;
  c.last = true;
  c.bytes = archive.size();
  crv::SetChecksum sum;
  sum.update(archive.data(), archive.size());
  c.checksum = sum.digest();

  crv::fuzz::World w("CD");
  crv::fuzz::putFile(w.root('D') + "/BACKUP/CONTROL.001", crv::backupControlText(c));
  crv::fuzz::putFile(w.root('D') + "/BACKUP/BACKUP.001", archive);
  crv::fuzz::putFile(w.tmp.path + "/OUTSIDE/KEEP.TXT", "not the target's");
  const auto host = crv::fuzz::snapshot(w.tmp.path);

  int level = -1;
  {
    crv::SystemClock clock;
    // No answers to give: standard input and output are the null device.
    static const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    crv::UtilConsole con(null, null);
    crv::UtilContext u{*w.dos, con, clock};
    try {
      level = crv::RESTORE(u, crv::parseUtilArgs("D: C:\\ /S"));
    } catch (const crv::UtilAbort&) {
      level = crv::kRestoreAborted;
    }
  }
  if (level != 0 && level != 1 && level != 3 && level != 4)
    fault("errorlevel " + std::to_string(level));

  // Everything outside C: as it was; on C: no temporary.
  auto now = crv::fuzz::snapshot(w.tmp.path);
  for (auto it = now.begin(); it != now.end();) {
    const std::string& rel = it->first;
    if (rel == "c" || rel.compare(0, 2, "c/") == 0) {
      if (rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".$$$") == 0)
        fault("a temporary left: " + rel);
      it = now.erase(it);
    } else {
      ++it;
    }
  }
  auto before = host;
  before.erase("c");
  if (now != before) fault("RESTORE changed something outside the target drive");
  return 0;
}
