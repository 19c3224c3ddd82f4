/*
 * Turns DOS searches into lists of entries, and cuts or completes the path strings they start
 * from. One search record carries the state: find first fills it, find next moves it on, and an
 * entry is decoded in between. findSubdirs filters such a list, and dosListSpec makes a spec that
 * findEntries can take.
 */
#include "platform/dos/dosfind.h"

#include <cctype>
#include <utility>

#include "platform/dos/dosnames.h"

namespace crv {

int findEntries(Dos& dos, const std::string& spec, uint8_t mask, std::vector<DosEntry>& out) {
  out.clear();
  std::string rec;
  int rc = dos.findFirst(spec, mask, rec);
  if (rc) return rc;
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(rec[i])); };
  do {
    DosEntry e;
    e.attr = static_cast<uint8_t>(rec[21]);
    // Both words are little-endian: bytes 00h 60h at 22 give a time of 6000h.
    e.stamp.time = static_cast<uint16_t>(byte(22) | byte(23) << 8);
    e.stamp.date = static_cast<uint16_t>(byte(24) | byte(25) << 8);
    e.size = dos.foundSize(rec);
    e.name = std::string(rec.c_str() + 30);
    const std::string host = dos.foundHostPath(rec);
    if (!host.empty()) {
      std::string shown = hostToCp437(host.substr(host.rfind('/') + 1));
      if (shown != e.name) e.longName = std::move(shown);
    }
    if (!(e.attr & attr::kVolume)) out.push_back(e);
  } while (dos.findNext(rec) == doserr::kOk);
  // Empty here means that only volume labels matched, since find first itself succeeded.
  return out.empty() ? doserr::kNoMoreFiles : doserr::kOk;
}

std::vector<DosEntry> findSubdirs(Dos& dos, const std::string& dir) {
  std::vector<DosEntry> all, subs;
  // The mask adds directories to the ordinary files rather than selecting them, so the loop below
  // filters. A failed search gives an empty list.
  findEntries(dos, dir + "*.*", attr::kDirectory | attr::kHidden | attr::kSystem, all);
  for (DosEntry& e : all)
    if ((e.attr & attr::kDirectory) && e.name != "." && e.name != "..")
      subs.push_back(std::move(e));
  return subs;
}

uint8_t attributeOfLetter(char letter) {
  static constexpr std::pair<char, uint8_t> kLetters[] = {{'R', attr::kReadOnly},
                                                          {'H', attr::kHidden},
                                                          {'S', attr::kSystem},
                                                          {'A', attr::kArchive},
                                                          {'D', attr::kDirectory}};
  // toupper is undefined for a negative char, so bytes from 80h up go through unsigned char.
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (auto [l, bit] : kLetters)
    if (l == up) return bit;
  return 0;
}

std::string dosDirPart(const std::string& path) {
  size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string dosNamePart(const std::string& path) {
  size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string dosListSpec(Dos& dos, const std::string& path) {
  if (path.empty()) return "*.*";
  char last = path.back();
  if (last == '\\' || last == '/' || last == ':') return path + "*.*";
  // "C:\X" becomes "C:\X\*.*" if it is a directory; a file or a path that does not resolve comes
  // back unchanged.
  Resolved r;
  if (dos.resolve(path, r) == doserr::kOk && r.exists && r.isDir && r.device.empty())
    return path + "\\*.*";
  return path;
}

}  // namespace crv
