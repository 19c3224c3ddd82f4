// Fuzz target for File Find's command line: the line typed into its box,
// over a small tree on C: and D: (long names, a subdirectory, a link back up
// the tree).
//
// Checked:
//   - a line that is refused says why;
//   - one that is taken has a pattern with no path left in it, and places
//     that are existing directories, each a full DOS path on a drive;
//   - the search over it ends, finds only existing files inside the places
//     (directly inside them with /N) whose DOS or host name the pattern
//     matches, and finds none twice unless the places overlap.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <system_error>

#include "companions/filefind/crvff.h"
#include "fuzz/sandbox.h"

namespace {

using crv::fuzz::fault;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  if (line.find('\0') != std::string::npos) return 0;  // a typed line holds none
  crv::fuzz::World w("ACD");
  const std::string c = w.root('C'), d = w.root('D');
  crv::fuzz::putFile(c + "/WORK/REPORT.TXT", "r");
  crv::fuzz::putFile(c + "/WORK/Quarterly report 1992.txt", "q");
  crv::fuzz::putFile(c + "/WORK/SUB/NOTES.TXT", "n");
  crv::fuzz::putFile(c + "/WORK/SUB/café.doc", "c");
  crv::fuzz::putFile(c + "/AUTOEXEC.BAT", "a");
  crv::fuzz::putFile(d + "/README.DOC", "d");
  std::error_code ec;
  crv::fuzz::fs::create_directory_symlink("..", c + "/WORK/SUB/UP", ec);

  crv::FindRequest req;
  std::string error;
  if (!crv::parseFindLine(line, req, error)) {
    if (error.empty()) fault("refused without a reason");
    return 0;
  }
  if (req.pattern.empty() || req.pattern.find_first_of("\\:") != std::string::npos)
    fault("pattern " + req.pattern);
  if (req.places.empty()) fault("nowhere to search");
  crv::Dos& dos = *w.dos;
  for (const std::string& place : req.places) {
    crv::Resolved r;
    if (place.size() < 3 || place[1] != ':' || place[2] != '\\' ||
        dos.resolve(place, r) != crv::doserr::kOk || !r.exists || !r.isDir)
      fault("place " + place + " is no directory");
  }

  // Places typed twice, or one inside another, are searched as typed: a
  // file may then be found once for each.
  bool overlap = false;
  for (const std::string& a : req.places)
    for (const std::string& b : req.places)
      if (&a != &b && b.compare(0, a.size(), a) == 0) overlap = true;

  std::set<std::string> found;
  size_t calls = 0;
  crv::findFiles(
      req,
      [&](const crv::Found& f) {
        if (!found.insert(f.dosPath).second && !overlap) fault("found twice: " + f.dosPath);
        bool inside = false;
        for (const std::string& place : req.places) {
          const std::string dir = place.back() == '\\' ? place : place + "\\";
          if (f.dosPath.compare(0, dir.size(), dir) != 0) continue;
          if (!req.subdirs && f.dosPath.find('\\', dir.size()) != std::string::npos) continue;
          inside = true;
        }
        if (!inside) fault("found outside the places: " + f.dosPath);
        crv::Resolved r;
        if (dos.resolve(f.dosPath, r) != crv::doserr::kOk || !r.exists)
          fault("found a file that is not there: " + f.dosPath);
        const std::string alias = f.dosPath.substr(f.dosPath.rfind('\\') + 1);
        if (!crv::nameMatches(req.pattern, alias, f.host))
          fault(req.pattern + " does not match " + f.dosPath);
      },
      [&] {
        if (++calls > 1000) fault("the search does not end");
        return true;
      });
  return 0;
}
