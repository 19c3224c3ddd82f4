// The interpreter's internal commands other than COPY, with DOS's messages.
#include <cctype>
#include <cstdio>

#include "platform/dos/dosfile.h"
#include "platform/dos/dosnames.h"
#include "platform/pc/cp437.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command_impl.h"

namespace crv::cmd {

// Drops the switches wherever they stand and keeps the rest in order, so a command can count its
// names by position. An empty argument reads its terminator as a[0] and is kept.
std::vector<std::string> names(const std::vector<std::string>& args) {
  std::vector<std::string> n;
  for (auto& a : args)
    if (a[0] != '/') n.push_back(a);
  return n;
}

// Pass the letter in upper case: only the argument's character is raised. Just the first character
// after the slash counts, so "/wide" answers to 'W'.
bool hasSwitch(const std::vector<std::string>& args, char letter) {
  for (auto& a : args)
    if (a.size() >= 2 && a[0] == '/' && std::toupper(static_cast<unsigned char>(a[1])) == letter)
      return true;
  return false;
}

std::string trimLeft(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Counts drives from 0, so "c:x" gives 2. Nothing is checked here: "1:" gives -16, and the caller
// must ask driveValid before using the result.
int driveOf(const std::string& path) {
  const size_t at = !path.empty() && path[0] == '"' ? 1 : 0;  // "C:\Program Files"
  if (path.size() >= at + 2 && path[at + 1] == ':')
    return std::toupper(static_cast<unsigned char>(path[at])) - 'A';
  return dos().currentDrive();
}

// Takes a drive counted from 0, as driveOf returns it, while getCurrentDir is passed one more:
// drive 2 goes in as 3 and comes out as "C:\" and the directory.
std::string currentDirText(int drive) {
  std::string cur;
  dos().getCurrentDir(drive + 1, cur);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + cur;
}

bool isBreakKey(const Key& k) {
  return k == keys::ch(3) || k == keys::ext(0);
}

// Waits until Y or N is typed in either case and ignores other keys without echoing them. The echo
// shows the key as typed, straight on the screen.
bool askYesNo() {
  for (;;) {
    Key k = pc().waitKey();
    if (k.size() != 1) continue;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    if (c == 'Y' || c == 'N') {
      consoleWrite(std::string(1, k[0]) + "\r\n");
      return c == 'Y';
    }
  }
}

void delCommand(Context&, const std::string& tail, Output& out) {
  auto args = splitArguments(tail);
  auto n = names(args);
  if (n.empty()) return out.line("Required parameter missing");
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  std::string spec = listSpec(n[0]);
  // Tested on what listSpec makes of the name, not on the name as typed.
  if (isAllFiles(namePart(spec))) {
    // The question goes to the screen whatever the output is redirected
    // to: an answer is read from the keyboard, so it must be seen.
    consoleWrite("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
    if (!askYesNo()) return;
  }
  // The whole list is gathered before the first removal, so deleting cannot disturb the search.
  std::vector<Entry> found;
  int rc = findAll(spec, 0, found);
  // Empty text means the drive itself did not fail, and the code is then told in the command's own
  // words.
  if (std::string c = criticalText(rc, spec, false); !c.empty()) return out.line(c);
  if (rc == doserr::kPathNotFound) return out.line("Path not found");
  if (rc) return out.line("File not found");
  std::string dir = dirPart(spec);
  for (auto& e : found) {
    // One protected file does not end the command; the rest are still tried.
    if (e.attr & attr::kReadOnly) {
      out.line("Access denied - " + e.name);
      continue;
    }
    int r = dos().remove(dir + e.name);
    if (std::string c = criticalText(r, spec, true); !c.empty())
      return out.line(c);  // the drive refuses every one of them
    if (r == doserr::kAccessDenied)
      out.line("Access denied - " + e.name);
    else if (r)
      out.line("File not found - " + e.name);
  }
}

void cdCommand(Context&, const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line(currentDirText(dos().currentDrive()));
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  const std::string& p = n[0];
  int drive = driveOf(p);
  if (!dos().driveValid(drive)) return out.line(cmd::kInvalidDriveText);
  // A bare "D:" only shows that drive's directory; the current drive stays as it is.
  if (p.size() == 2 && p[1] == ':') return out.line(currentDirText(drive));
  if (dos().changeDir(p) != doserr::kOk) out.line("Invalid directory");
}

void mdCommand(Context&, const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line("Required parameter missing");
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  int rc = dos().makeDir(n[0]);
  std::string c = criticalText(rc, n[0], true);
  if (rc) out.line(c.empty() ? "Unable to create directory" : c);
}

void rdCommand(Context&, const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line("Required parameter missing");
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  int rc = dos().removeDir(n[0]);
  if (rc == doserr::kCurrentDirectory)
    return out.line("Attempt to remove current directory - " + n[0]);
  if (rc) out.line("Invalid path, not directory,\r\nor directory not empty");
}

void renCommand(Context&, const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.size() < 2) return out.line("Required parameter missing");
  if (n.size() > 2) return out.line("Too many parameters - " + n[2]);
  // The new name may not carry a path, because each file stays in the directory of the old name,
  // which is put before both names below.
  if (!dirPart(n[1]).empty()) return out.line("Invalid parameter");
  std::vector<Entry> found;
  if (findAll(n[0], 0, found)) return out.line("Duplicate file name or file not found");
  std::string d = dirPart(n[0]);
  // A failure is only remembered: the remaining files are still renamed, and the message comes
  // once at the end.
  bool failed = false;
  for (auto& e : found) {
    // A new name without wildcards is taken as typed: in quotes, the long
    // name it gives keeps its case.
    std::string to = hasWildcards(n[1]) ? applyPattern(n[1], e.name) : n[1];
    if (to.empty() || dos().rename(d + e.name, d + to) != doserr::kOk) failed = true;
  }
  if (failed) out.line("Duplicate file name or file not found");
}

void typeCommand(Context&, const std::string& tail, Output& out) {
  auto n = names(splitArguments(tail));
  if (n.empty()) return out.line("Required parameter missing");
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  if (hasWildcards(n[0])) return out.line("Invalid filename or file not found");
  DosFile file(dos());
  int rc = file.open(n[0], openmode::kRead);
  if (rc == doserr::kAccessDenied) return out.line("Access denied - " + n[0]);
  if (rc) return out.line("File not found - " + dosUpper(n[0]));
  // On the PC screen a UTF-8 text shows in the code page, as File View
  // shows it, told by its first piece; into a file or a pipe every byte
  // goes as it is.
  std::string buf(64 * 1024, '\0');
  // Settled once: the first piece decides between bytes and UTF-8 for the whole file, and
  // redirected output starts out decided as bytes.
  enum { kUndecided, kBytes, kUtf8 } shown = out.isConsole() ? kUndecided : kBytes;
  std::string carry;  // the start of a character the last piece cut
  for (;;) {
    size_t got = 0;
    if (dos().read(file.handle(), buf.data(), buf.size(), got) || got == 0) break;
    std::string_view chunk(buf.data(), got);
    size_t z = chunk.find('\x1a');
    chunk = chunk.substr(0, z);
    if (shown == kUndecided)
      shown = looksUtf8(chunk, z == std::string_view::npos && got == buf.size()) ? kUtf8 : kBytes;
    if (shown == kUtf8) {
      std::string text = carry + std::string(chunk);
      // If a piece ends in the first two bytes of a three-byte character, those two are held back
      // in carry and put before the next piece. At a Ctrl-Z nothing more will come, so nothing is
      // held back and carry ends up empty.
      const size_t keep = z == std::string_view::npos ? utf8Unfinished(text) : 0;
      carry = text.substr(text.size() - keep);
      text.resize(text.size() - keep);
      out.write(utf8ToCp437(text));
    } else {
      out.write(chunk);
    }
    if (z != std::string_view::npos) break;
  }
  if (!carry.empty()) out.write(utf8ToCp437(carry));  // a text that ends inside a character
}

// ON and OFF count only after blanks: "ECHO.ON" prints ON. Just one separator is dropped, so
// "ECHO." prints an empty line and further leading blanks stay in the text.
void echoCommand(Context& ctx, const std::string& tail, Output& out) {
  std::string t = trimLeft(tail);
  std::string u = dosUpper(t);
  if (t.empty() && (tail.empty() || tail[0] != '.'))
    return out.line(ctx.echo ? "ECHO is on" : "ECHO is off");
  if (u == "ON" || u == "OFF") {
    ctx.echo = u == "ON";
    return;
  }
  // The character after ECHO separates; the rest is the text.
  out.line(tail.empty() ? std::string() : tail.substr(1));
}

void clsCommand(Context& ctx, const std::string&, Output&) {
  ctx.clearedScreen = true;
  Console& con = pc().console;
  // The scroll region is saved and lifted while the screen is cleared, then put back with the
  // cursor at its home. A region from row 1 to the last row is the full screen and needs no
  // restoring.
  int top = con.regionTop(), bottom = con.regionBottom();
  con.resetScrollRegion();
  con.cls();
  if (top != 1 || bottom != pc().screen.rows()) {
    con.setScrollRegion(top, bottom);
    con.locate(1, 1);
  }
}

void setCommand(Context& ctx, const std::string& tail, Output& out) {
  std::string t = trimLeft(tail);
  if (t.empty()) {
    for (auto& [k, v] : ctx.env.all()) out.line(k + "=" + v);
    return;
  }
  // The first "=" divides name from value: "X=1=2" sets X to "1=2". An empty value is accepted, an
  // empty name is not.
  size_t eq = t.find('=');
  if (eq == std::string::npos || eq == 0) return out.line("Syntax error");
  ctx.env.set(t.substr(0, eq), t.substr(eq + 1));
}

void pathCommand(Context& ctx, const std::string& tail, Output& out) {
  std::string t = trimLeft(tail);
  if (t.empty()) {
    std::string p = ctx.env.get("PATH");
    return out.line(p.empty() ? "No Path" : "PATH=" + p);
  }
  if (t[0] == '=') t = trimLeft(t.substr(1));
  size_t e = t.find_last_not_of(" \t");
  // When only blanks or nothing followed "=", e is npos and e + 1 wraps to 0, which leaves an
  // empty path.
  t = t.substr(0, e + 1);
  // A lone ";" empties the path, after which PATH by itself answers "No Path".
  ctx.env.set("PATH", t == ";" ? "" : dosUpper(t));
}

void verCommand(Context&, const std::string&, Output& out) {
  int major = 0, minor = 0;
  Dos::version(major, minor);
  char b[64];
  std::snprintf(b, sizeof b, "DOS Version %d.%02d", major, minor);
  out.line();
  out.line(b);
}

// Only raises the flag; runBatch, runBatchLines and forCommand test it between steps and stop by
// themselves.
void exitCommand(Context& ctx, const std::string&, Output&) {
  ctx.exitRequested = true;
}

// Batch lines that begin with REM are dropped by runBatchLines before they are echoed or run.
void remCommand(Context&, const std::string&, Output&) {}

}  // namespace crv::cmd
