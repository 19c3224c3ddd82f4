// The interpreter's internal commands other than COPY, with DOS's messages.
#include <cctype>
#include <cstdio>

#include "platform/command_impl.h"
#include "platform/dosnames.h"
#include "platform/machine.h"

namespace crv::cmd {

namespace {

// The arguments that are not switches, in their order; a switch may therefore stand before,
// between or after the names.
std::vector<std::string> names(const std::vector<std::string>& args) {
  std::vector<std::string> n;
  for (auto& a : args)
    if (a[0] != '/') n.push_back(a);
  return n;
}

// letter must be upper case, because only the argument's side is converted. Just the character
// after the slash counts, so "/w" and "/WIDE" both match 'W'.
bool hasSwitch(const std::vector<std::string>& args, char letter) {
  for (auto& a : args)
    if (a.size() >= 2 && a[0] == '/' && std::toupper(static_cast<unsigned char>(a[1])) == letter)
      return true;
  return false;
}

std::string trimLeft(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  // Blanks alone give npos, which substr would answer with an exception.
  return b == std::string::npos ? std::string() : s.substr(b);
}

// The drive a path names, 0-based; the current drive when it names none.
int driveOf(const std::string& path) {
  // Whatever stands before the colon is converted, so "1:" gives '1' - 'A' = -16. dir and cd pass
  // the result to driveValid before they use it.
  if (path.size() >= 2 && path[1] == ':')
    return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
  return dos().currentDrive();
}

std::string currentDirText(int drive) {
  std::string cur;
  // getCurrentDir counts drives from 1 and takes 0 as the current one, hence the + 1. Its text has
  // no leading backslash and is empty at the root, so drive 2 at its root reads "C:\".
  dos().getCurrentDir(drive + 1, cur);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + cur;
}

// Read one of the keys Y and N from the keyboard, echoed on the screen.
bool askYesNo() {
  for (;;) {
    Key k = pc().waitKey();
    // A key that is not exactly one byte, and any letter but Y and N, is passed over without an
    // echo; the loop ends only on an answer.
    if (k.size() != 1) continue;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    if (c == 'Y' || c == 'N') {
      consoleWrite(std::string(1, k[0]) + "\r\n");
      return c == 'Y';
    }
  }
}

void del(const std::string& tail, Output& out) {
  auto args = splitArguments(tail);
  auto n = names(args);
  if (n.empty()) return out.line("Required parameter missing");
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  // listSpec turns a directory into its "*.*", so deleting a directory's name also reaches the
  // question below. It is asked before the search, and so even when nothing would match.
  std::string spec = listSpec(n[0]);
  if (isAllFiles(namePart(spec))) {
    // The question goes to the screen whatever the output is redirected
    // to: an answer is read from the keyboard, so it must be seen.
    consoleWrite("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
    if (!askYesNo()) return;
  }
  // The list is complete before the first removal, so deleting cannot disturb the search. Mask 0
  // leaves out directories and hidden and system files.
  std::vector<Entry> found;
  int rc = findAll(spec, 0, found);
  // The drive's own error is tested first; otherwise a drive that is not ready would be reported
  // as a missing file by the catch-all below.
  if (std::string c = criticalText(rc, spec, false); !c.empty()) return out.line(c);
  if (rc == doserr::kPathNotFound) return out.line("Path not found");
  if (rc) return out.line("File not found");
  std::string dir = dirPart(spec);
  for (auto& e : found) {
    // A read-only file is reported and passed over, and the rest are still deleted.
    if (e.attr & attr::kReadOnly) {
      out.line("Access denied - " + e.name);
      continue;
    }
    // Entries carry bare names, so the directory part of the spec has to be put back in front.
    int r = dos().remove(dir + e.name);
    if (std::string c = criticalText(r, spec, true); !c.empty())
      return out.line(c);  // the drive refuses every one of them
    if (r == doserr::kAccessDenied)
      out.line("Access denied - " + e.name);
    else if (r)
      out.line("File not found - " + e.name);
  }
}

std::string stampDate(DosStamp s) {
  char b[16];
  // The packed date holds the day in bits 0-4, the month in bits 5-8 and the years since 1980
  // above them. For 2026 the year field is 46, and (46 + 80) % 100 prints 26.
  std::snprintf(b, sizeof b, "%02u-%02u-%02u", (s.date >> 5) & 15u, s.date & 31u,
                ((s.date >> 9) + 80u) % 100u);
  return b;
}

std::string stampTime(DosStamp s) {
  unsigned h = s.time >> 11, m = (s.time >> 5) & 63u;
  char b[16];
  // Hours 0 and 12 both show as 12: 00:05 gives "12:05a", 12:05 gives "12:05p" and 13:07 gives "
  // 1:07p".
  std::snprintf(b, sizeof b, "%2u:%02u%c", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? 'a' : 'p');
  return b;
}

void dir(const std::string& tail, Output& out) {
  auto args = splitArguments(tail);
  auto n = names(args);
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  std::string spec = n.empty() ? "*.*" : listSpec(n[0]);
  std::string name = namePart(spec);
  // A plain name without an extension lists every extension: "README" becomes "README.*".
  // Directories have already become "*.*" in listSpec, and a name with wildcards stays as typed.
  if (name.find('.') == std::string::npos && !hasWildcards(name)) spec += ".*";
  bool wide = hasSwitch(args, 'W'), bare = hasSwitch(args, 'B'), page = hasSwitch(args, 'P');
  bool all = hasSwitch(args, 'A');
  int drive = driveOf(spec);
  if (!dos().driveValid(drive)) return out.line(cmd::kInvalidDriveText);
  // Tested before the heading, so a drive that is not ready gives its message alone.
  if (!dos().driveReady(drive)) return out.line(criticalText(doserr::kDriveNotReady, spec, false));
  int lines = 0;
  auto emit = [&](const std::string& text) {
    out.line(text);
    // On a 25-row screen the pause comes after 23 lines. Redirected output never pauses, since no
    // one would see the prompt, which goes straight to the screen.
    if (page && out.isConsole() && ++lines >= pc().screen.rows() - 2) {
      consoleWrite("Press any key to continue . . .");
      pc().waitKey();
      consoleWrite("\r\n");
      lines = 0;
    }
  };
  std::string dirText;
  Resolved r;
  // An empty directory part means the current directory, which resolve wants as ".". The resolved
  // text shows the names as listed; if the directory cannot be resolved, the heading falls back on
  // the drive's current directory.
  if (dos().resolve(dirPart(spec).empty() ? "." : dirPart(spec), r) == doserr::kOk && r.isDir) {
    dirText = r.dos;
  } else {
    dirText = currentDirText(drive);
  }
  if (!bare) {
    const Drive* d = dos().drive(drive);
    emit("");
    if (d && !d->label.empty())
      emit(std::string(" Volume in drive ") + d->letter + " is " + d->label);
    else
      emit(std::string(" Volume in drive ") + static_cast<char>('A' + drive) + " has no label");
    emit(" Directory of " + dirText);
    emit("");
  }
  std::vector<Entry> found;
  // Directories are listed in every case; hidden and system entries only with /A.
  uint8_t mask = attr::kDirectory | (all ? attr::kHidden | attr::kSystem : 0);
  int rc = findAll(spec, mask, found);
  // With no entry found the listing ends here, without the totals or the free space.
  if (rc) {
    std::string c = criticalText(rc, spec, false);
    if (bare) return out.line(c.empty() ? "File not found" : c);
    return emit(c.empty() ? "File not found" : c);
  }
  uint64_t bytes = 0;
  std::string row;
  for (size_t i = 0; i < found.size(); ++i) {
    const Entry& e = found[i];
    bool isDir = e.attr & attr::kDirectory;
    if (!isDir) bytes += e.size;
    if (bare) {
      if (e.name != "." && e.name != "..") emit(e.name);
      continue;
    }
    if (wide) {
      std::string cell = isDir ? "[" + e.name + "]" : e.name;
      // Five cells of 16 fill 80 columns. Trimming the end of the row keeps a full one short of
      // the screen's edge: the longest cell, a bracketed 8.3 name, has 14 characters.
      cell.resize(16, ' ');
      row += cell;
      // The second test prints the last row when it holds fewer than five cells; without it those
      // names would be lost.
      if ((i + 1) % 5 == 0 || i + 1 == found.size()) {
        emit(row.substr(0, row.find_last_not_of(' ') + 1));
        row.clear();
      }
      continue;
    }
    size_t dot = e.name.find('.');
    std::string base = e.name, ext;
    // "." and ".." stay whole in the name column; split at their first dot they would have an
    // empty base.
    if (dot != std::string::npos && e.name != "." && e.name != "..") {
      base = e.name.substr(0, dot);
      ext = e.name.substr(dot + 1);
    }
    char b[96];
    if (isDir)
      std::snprintf(b, sizeof b, "%-8s %-3s     <DIR>  %s  %s", base.c_str(), ext.c_str(),
                    stampDate(e.stamp).c_str(), stampTime(e.stamp).c_str());
    else
      std::snprintf(b, sizeof b, "%-8s %-3s %10llu %s  %s", base.c_str(), ext.c_str(),
                    static_cast<unsigned long long>(e.size), stampDate(e.stamp).c_str(),
                    stampTime(e.stamp).c_str());
    emit(b);
  }
  if (bare) return;
  DiskFree f;
  dos().freeSpace(drive, f);
  uint64_t freeBytes = f.freeClusters * f.sectorsPerCluster * f.bytesPerSector;
  char b[96];
  // The count takes in directories, with "." and ".." among them, while bytes adds up files only.
  std::snprintf(b, sizeof b, "%9zu file(s) %14llu bytes", found.size(),
                static_cast<unsigned long long>(bytes));
  emit(b);
  std::snprintf(b, sizeof b, "%39llu bytes free", static_cast<unsigned long long>(freeBytes));
  emit(b);
}

void cd(const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line(currentDirText(dos().currentDrive()));
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  const std::string& p = n[0];
  int drive = driveOf(p);
  if (!dos().driveValid(drive)) return out.line(cmd::kInvalidDriveText);
  // A drive letter alone asks for that drive's current directory and changes nothing.
  if (p.size() == 2 && p[1] == ':') return out.line(currentDirText(drive));
  // This sets the directory of the drive the path names; the current drive stays as it is, so "CD
  // A:\X" typed on C: remains on C:.
  if (dos().changeDir(p) != doserr::kOk) out.line("Invalid directory");
}

void md(const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line("Required parameter missing");
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  int rc = dos().makeDir(n[0]);
  // criticalText gives "" for an ordinary failure, which then gets the general message.
  std::string c = criticalText(rc, n[0], true);
  if (rc) out.line(c.empty() ? "Unable to create directory" : c);
}

void rd(const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line("Required parameter missing");
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  int rc = dos().removeDir(n[0]);
  // Told apart from the general failure because such a directory may be empty and its path valid.
  // removeDir gives this code also for a directory that holds some drive's current one.
  if (rc == doserr::kCurrentDirectory)
    return out.line("Attempt to remove current directory - " + n[0]);
  if (rc) out.line("Invalid path, not directory,\r\nor directory not empty");
}

void ren(const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.size() < 2) return out.line("Required parameter missing");
  if (n.size() > 2) return out.line("Too many parameters - " + n[2]);
  // The new name may not carry a directory: files are renamed in place, and d is put before both
  // names.
  if (!dirPart(n[1]).empty()) return out.line("Invalid parameter");
  std::vector<Entry> found;
  if (findAll(n[0], 0, found)) return out.line("Duplicate file name or file not found");
  std::string d = dirPart(n[0]);
  bool failed = false;
  for (auto& e : found) {
    std::string to = applyPattern(n[1], e.name);
    // A failure does not stop the loop, so the other files are still renamed and one message at
    // the end covers all failures.
    if (to.empty() || dos().rename(d + e.name, d + to) != doserr::kOk) failed = true;
  }
  if (failed) out.line("Duplicate file name or file not found");
}

void type(const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line("Required parameter missing");
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  if (hasWildcards(n[0])) return out.line("Invalid filename or file not found");
  int h = 0;
  int rc = dos().open(n[0], openmode::kRead, h);
  if (rc == doserr::kAccessDenied) return out.line("Access denied - " + n[0]);
  if (rc) return out.line("File not found - " + upper(n[0]));
  std::string buf(64 * 1024, '\0');
  for (;;) {
    size_t got = 0;
    if (dos().read(h, buf.data(), buf.size(), got) || got == 0) break;
    std::string_view chunk(buf.data(), got);
    size_t z = chunk.find('\x1a');
    // The text ends at the first 0x1A byte, which is not written. Without one z is npos, and
    // substr gives the whole chunk.
    out.write(chunk.substr(0, z));
    if (z != std::string_view::npos) break;
  }
  dos().close(h);
}

void echo(Context& ctx, const std::string& tail, Output& out) {
  // t serves only the tests; the printed text comes from tail, so blanks after the first character
  // are kept. Tail "  Hi" prints " Hi", and tail "." prints an empty line.
  std::string t = trimLeft(tail);
  std::string u = upper(t);
  if (t.empty() && (tail.empty() || tail[0] != '.'))
    return out.line(ctx.echo ? "ECHO is on" : "ECHO is off");
  if (u == "ON" || u == "OFF") {
    ctx.echo = u == "ON";
    return;
  }
  // The character after ECHO separates; the rest is the text.
  out.line(tail.empty() ? std::string() : tail.substr(1));
}

void cls() {
  Console& con = pc().console;
  // The scroll region is noted first because the reset drops it. It is set again only when it was
  // smaller than the screen, and the cursor then goes to its home position.
  int top = con.regionTop(), bottom = con.regionBottom();
  con.resetScrollRegion();
  con.cls();
  if (top != 1 || bottom != pc().screen.rows()) {
    con.setScrollRegion(top, bottom);
    con.locate(1, 1);
  }
}

void set(Context& ctx, const std::string& tail, Output& out) {
  std::string t = trimLeft(tail);
  if (t.empty()) {
    for (auto& [k, v] : ctx.env.all()) out.line(k + "=" + v);
    return;
  }
  size_t eq = t.find('=');
  // The first "=" separates, so "A=B=C" gives A the value "B=C". A line with no "=" or with no
  // name before it is refused; "A=" passes an empty value, which removes A.
  if (eq == std::string::npos || eq == 0) return out.line("Syntax error");
  ctx.env.set(t.substr(0, eq), t.substr(eq + 1));
}

void path(Context& ctx, const std::string& tail, Output& out) {
  std::string t = trimLeft(tail);
  if (t.empty()) {
    std::string p = ctx.env.get("PATH");
    return out.line(p.empty() ? "No Path" : "PATH=" + p);
  }
  // Both "PATH C:\X" and "PATH=C:\X" are accepted.
  if (t[0] == '=') t = trimLeft(t.substr(1));
  size_t e = t.find_last_not_of(" \t");
  // If only blanks follow the "=", e is npos and e + 1 wraps to 0, so t becomes empty and PATH is
  // removed, as it is for ";" alone.
  t = t.substr(0, e + 1);
  ctx.env.set("PATH", t == ";" ? "" : upper(t));
}

}  // namespace

// w must already be upper case, as the comparisons are exact. True means only that the word was
// known: a command that fails reports it as text in out, and the result stays true.
bool runInternal(Context& ctx, const std::string& w, const std::string& tail, Output& out) {
  if (w == "COPY") {
    copyCommand(ctx, tail, out);
  } else if (w == "DEL" || w == "ERASE") {
    del(tail, out);
  } else if (w == "DIR") {
    dir(tail, out);
  } else if (w == "CD" || w == "CHDIR") {
    cd(tail, out);
  } else if (w == "MD" || w == "MKDIR") {
    md(tail, out);
  } else if (w == "RD" || w == "RMDIR") {
    rd(tail, out);
  } else if (w == "REN" || w == "RENAME") {
    ren(tail, out);
  } else if (w == "TYPE") {
    type(tail, out);
  } else if (w == "ECHO") {
    echo(ctx, tail, out);
  } else if (w == "CLS") {
    cls();
    ctx.clearedScreen = true;
  } else if (w == "VER") {
    int major = 0, minor = 0;
    Dos::version(major, minor);
    char b[64];
    std::snprintf(b, sizeof b, "DOS Version %d.%02d", major, minor);
    out.line();
    out.line(b);
  } else if (w == "SET") {
    set(ctx, tail, out);
  } else if (w == "PATH") {
    path(ctx, tail, out);
  } else if (w == "PROMPT") {
    ctx.env.set("PROMPT", trimLeft(tail));
  } else if (w == "REM") {
  } else if (w == "EXIT") {
    // Only a flag is set; control returns to the caller in the normal way.
    ctx.exitRequested = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace crv::cmd
