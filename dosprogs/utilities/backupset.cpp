#include "dosprogs/utilities/backupset.h"

#include <ini.h>
#include <xxhash.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"

namespace crv {

namespace {

std::string numbered(const char* base, int disk) {
  char name[16];
  std::snprintf(name, sizeof name, "%s.%03d", base, disk);
  return name;
}

int onKey(void* user, const char* section, const char* name, const char* value) {
  auto* c = static_cast<BackupControl*>(user);
  const std::string s = section, k = name, v = value;
  auto number = [&](uint64_t& out) {
    char* end = nullptr;
    out = std::strtoull(v.c_str(), &end, 10);
    return !v.empty() && *end == 0;
  };
  uint64_t n = 0;
  // A value written back after "key = " and starting with ';' would read as
  // a comment: no control file BACKUP writes holds one, so it is damage.
  if (!v.empty() && v[0] == ';') return 0;
  if (s == "backup") {
    if (k == "format") return v == "1";
    if (k == "set") c->set = v;
    if (k == "disk") {
      if (!number(n) || n < 1 || n > 999) return 0;
      c->disk = static_cast<int>(n);
    }
    if (k == "last") c->last = v == "yes";
    if (k == "source") c->source = v;
    if (k == "date") c->date = v;
    if (k == "time") c->time = v;
  } else if (s == "archive") {
    if (k == "bytes" && !number(c->bytes)) return 0;
    if (k == "entries" && !number(c->entries)) return 0;
    if (k == "xxh3-64") {
      char* end = nullptr;
      c->checksum = std::strtoull(v.c_str(), &end, 16);
      if (v.empty() || *end) return 0;
    }
    if (k == "continues-at" && !number(c->continuesAt)) return 0;
    if (k == "continues-total" && !number(c->continuesTotal)) return 0;
    if (k == "continued") c->continued = v == "yes";
  }
  return 1;
}

}  // namespace

std::string backupArchiveName(int disk) {
  return numbered("BACKUP", disk);
}
std::string backupControlName(int disk) {
  return numbered("CONTROL", disk);
}

std::string backupControlText(const BackupControl& c) {
  char sum[24];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(c.checksum));
  std::string t;
  t += "; A backup set's control file: diskette " + std::to_string(c.disk) + " of set " + c.set +
       ".\r\n";
  t += "; " + backupArchiveName(c.disk) + " beside it is a pax (tar) archive of the files.\r\n";
  t += "[backup]\r\nformat = 1\r\nset = " + c.set + "\r\ndisk = " + std::to_string(c.disk) +
       "\r\nlast = " + (c.last ? "yes" : "no") + "\r\nsource = " + c.source +
       "\r\ndate = " + c.date + "\r\ntime = " + c.time + "\r\n";
  t += "[archive]\r\nbytes = " + std::to_string(c.bytes) +
       "\r\nentries = " + std::to_string(c.entries) + "\r\nxxh3-64 = " + sum + "\r\n";
  if (c.continuesTotal)
    t += "continues-at = " + std::to_string(c.continuesAt) +
         "\r\ncontinues-total = " + std::to_string(c.continuesTotal) + "\r\n";
  t += std::string("continued = ") + (c.continued ? "yes" : "no") + "\r\n";
  return t;
}

bool parseBackupControl(const std::string& text, BackupControl& c) {
  c = BackupControl{};
  c.disk = 0;
  if (text.find("format = 1") == std::string::npos) return false;
  // Lines of any length, read whole: libinih as Debian builds it would cut
  // them at 200 bytes (a long source path) unless told otherwise, and
  // whether the settings file had told it so already must not matter.
  ini_use_stack = false;
  ini_allow_realloc = true;
  ini_max_line = static_cast<int>(std::min<size_t>(text.size() + 3, INT_MAX));
  if (ini_max_line < INI_MAX_LINE) ini_max_line = INI_MAX_LINE;
  if (::ini_parse_string(text.c_str(), onKey, &c) != 0 || c.disk < 1 || c.set.empty()) return false;
  // A piece goes on from somewhere inside a file; one without the file's
  // size, or starting past its end, is a damaged control file.
  return c.continuesAt == 0 || c.continuesAt < c.continuesTotal;
}

std::string backupSetDir(char letter, bool floppy) {
  return std::string(1, letter) + (floppy ? ":\\" : ":\\BACKUP\\");
}

SetChecksum::SetChecksum() : state_(XXH3_createState()) {
  XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_));
}
SetChecksum::~SetChecksum() {
  XXH3_freeState(static_cast<XXH3_state_t*>(state_));
}
void SetChecksum::update(const void* data, size_t n) {
  XXH3_64bits_update(static_cast<XXH3_state_t*>(state_), data, n);
}
uint64_t SetChecksum::digest() const {
  return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state_));
}

}  // namespace crv
