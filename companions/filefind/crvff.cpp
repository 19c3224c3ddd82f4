/*
 * Searches directories for files by wildcard and lists them as it goes. CRVFF has parseFindLine
 * turn the command tail into a FindRequest, then findFiles walks each place and hands every match
 * to a callback that prints it. Control runs back through a second callback, keepGoing, which
 * looks at the keyboard, refreshes the screen and returns false to end the walk. Both callbacks
 * share the stopped flag, so Esc at a pause in the listing ends the search as well.
 */
#include "companions/filefind/crvff.h"

#include <cstdio>

#include "kit/dialog.h"
#include "kit/mouse.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/walkpath.h"
#include "platform/pc/machine.h"

namespace crv {

namespace {

constexpr int kPresentMs = 50;     // how often the screen is brought up to date while searching
constexpr size_t kPathWidth = 34;  // the path column of the listing

// Changes ASCII letters only; other bytes stay as they are.
char upperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperChar(c);
  return out;
}

// "*" any run, "?" any one character; the pattern upper case, the name in
// any case.
bool globMatch(std::string_view p, std::string_view n) {
  // When a character fails, the search returns to the latest star and lets it swallow one more.
  // For A*BC and ABXBC the star first takes nothing, B fits, C fails on X; the star then grows to
  // BX and the final BC fits. Going back to the latest star is enough, so there is no recursion.
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == upperChar(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// "12-24-1992  9:05p", the way DIR shows a stamp.
std::string stampText(DosStamp st) {
  // The hour is in the top 5 bits of the time and the minute in the next 6: A8A0h is 21 and 5,
  // shown as 9:05p. Hours 0 and 12 both show as 12. The date 1998h gives year 12, month 12, day
  // 24, thus 12-24-1992.
  int hour = st.time >> 11, minute = (st.time >> 5) & 63;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %2d:%02d%c", (st.date >> 5) & 15, st.date & 31,
                1980 + (st.date >> 9), hour % 12 == 0 ? 12 : hour % 12, minute,
                hour < 12 ? 'a' : 'p');
  return buf;
}

std::string joinDos(const std::string& dir, const std::string& name) {
  return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// A directory the search is inside already (a link back up the tree) is
// not searched again: everything in it is found above.
bool walk(const FindRequest& req, const std::string& fcb, WalkPath& path, const std::string& dir,
          const std::function<void(const Found&)>& found, const std::function<bool()>& keepGoing) {
  // False means stop and is passed up through all levels; a directory that can't be entered or
  // listed returns true, so the search goes on with the next one.
  if (!keepGoing()) return false;
  // Stays in scope until this call returns, and so through the whole recursion below.
  WalkPath::Step in = path.enter(drives(), dir);
  if (!in) return true;
  std::vector<Dos::Name> names;
  // Only the matches' sizes and stamps are read.
  auto match = [&](std::string_view alias, std::string_view host) {
    return fcbMatch(fcb, alias) || globMatch(req.pattern, host);
  };
  if (drives().listNames(dir, names, match) != doserr::kOk) return true;
  for (const Dos::Name& n : names)
    if (n.detailed) found({joinDos(dir, n.alias), n.host, n.size, n.stamp});
  if (!req.subdirs) return true;
  // A second pass, so a directory's own matches come before those of its subdirectories. It tests
  // dir alone: a subdirectory need not match the pattern to be searched.
  for (const Dos::Name& n : names)
    if (n.dir && !walk(req, fcb, path, joinDos(dir, n.alias), found, keepGoing)) return false;
  return true;
}

}  // namespace

// The pattern must already be upper case, as globMatch raises the name's letters only. walk makes
// the same two tests but builds the FCB form once for the whole search.
bool nameMatches(std::string_view pattern, std::string_view alias, std::string_view host) {
  return fcbMatch(toFcb(pattern), alias) || globMatch(pattern, host);
}

// The first word that is no switch is the pattern, later ones are places; switches may stand
// anywhere. On false, error is set and req may be partly filled.
bool parseFindLine(const std::string& tail, FindRequest& req, std::string& error) {
  req = FindRequest{};
  std::vector<std::string> words;
  // Switches may follow a word without a blank ("*.TXT/N"), as DOS allows.
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      flush();
    } else {
      // The slash ends the word before it and begins the next, so *.TXT/N gives *.TXT and /N.
      if (c == '/') flush();
      word += c;
    }
  }
  flush();
  Dos& dos = drives();
  for (const std::string& w : words) {
    std::string u = upperAscii(w);
    if (u[0] == '/') {
      if (u == "/S") {
        req.subdirs = true;
      } else if (u == "/N") {
        req.subdirs = false;
      } else if (u == "/P") {
        req.pagewise = true;
      } else {
        error = "Invalid switch - " + w;
        return false;
      }
    } else if (req.pattern.empty()) {
      req.pattern = u;
    } else {
      Resolved r;
      // A bare D: would mean that drive's current directory; with the backslash it means the root.
      std::string place = u.size() == 2 && u[1] == ':' ? u + "\\" : u;
      if (place.size() >= 2 && place[1] == ':' && !dos.driveValid(place[0] - 'A')) {
        error = "Invalid drive specification";
        return false;
      }
      if (dos.resolve(place, r) != doserr::kOk || !r.exists || !r.isDir) {
        error = "Path not found - " + w;
        return false;
      }
      req.places.push_back(r.dos);
    }
  }
  if (req.pattern.empty()) {
    error = "A filename must be entered.";
    return false;
  }
  if (req.pattern.find_first_of("\\:") != std::string::npos) {
    // A path typed with the name: search there for the name.
    size_t cut = req.pattern.find_last_of("\\:");
    std::string place = req.pattern.substr(0, cut + 1);
    Resolved r;
    if (dos.resolve(place, r) != doserr::kOk || !r.exists || !r.isDir) {
      error = "Path not found - " + place;
      return false;
    }
    // Put first, so the directory typed with the pattern is searched before the other places.
    req.places.insert(req.places.begin(), r.dos);
    req.pattern = req.pattern.substr(cut + 1);
    if (req.pattern.empty()) req.pattern = "*.*";
  }
  if (req.places.empty()) {
    // Drives of other kinds are searched only when named.
    for (int d = 0; d < 26; ++d) {
      const Drive* drive = dos.drive(d);
      if (drive && drive->kind == DriveKind::Fixed)
        req.places.push_back(std::string(1, static_cast<char>('A' + d)) + ":\\");
    }
  }
  return true;
}

bool findFiles(const FindRequest& req, const std::function<void(const Found&)>& found,
               const std::function<bool()>& keepGoing) {
  const std::string fcb = toFcb(req.pattern);
  for (const std::string& place : req.places) {
    // New for each place, so nothing is carried over from the place before.
    WalkPath path;
    if (!walk(req, fcb, path, place, found, keepGoing)) return false;
  }
  return true;
}

const CompanionInfo& fileFindInfo() {
  static const CompanionInfo info{
      "crvff",
      "File Find",
      {
          "FILE FIND",
          "",
          "CRVFF pattern [d: | d:\\dir ...] [/N] [/P]",
          "",
          "The pattern uses DOS's wildcards: *.TXT, REPORT?.DOC. It is",
          "matched against the DOS name and the long name of every file.",
          "Without drives every fixed drive is searched from its root.",
          "/N  search only the directories given, not their subdirectories",
          "/P  stop after each full screen",
          "",
          "While searching, any key pauses and Esc stops.",
      }};
  return info;
}

void CRVFF(const std::string& tail) {
  Machine& m = pc();
  Console& con = m.console;
  FindRequest req;
  std::string error;
  drawKeyLine("F1 Help  any key pauses  Esc stops");
  if (!parseFindLine(tail, req, error)) {
    showMessage({error, "CRVFF pattern [d: | d:\\dir ...] [/N] [/P]"});
    drawKeyLine("");
    return;
  }
  drawTitleLine(req.pattern);
  con.color(kDlgFg, kDlgBg);
  con.setScrollRegion(kWorkTop, kWorkBottom);
  con.locate(kWorkTop, 1);
  con.showCursor(false);

  uint64_t count = 0, bytes = 0;
  int lines = 0;
  bool stopped = false;
  int64_t nextPresent = nowMs() + kPresentMs;
  // A key pauses; Esc (also while paused) stops.
  auto pauseFor = [&](const char* why) {
    drawKeyLine(why);
    Input in;
    // Inputs without a key, such as mouse clicks, don't end the pause.
    do in = nextInput();
    while (in.key.empty());
    drawKeyLine("F1 Help  any key pauses  Esc stops");
    return !in.is(keys::kEsc);
  };
  auto keepGoing = [&] {
    // walk calls this once for each directory it comes to. The key that pauses is used up here,
    // and Esc stops without a pause.
    Key k = m.inkey();
    if (!k.empty()) {
      if ((k.size() == 1 && k[0] == keys::kEsc) || !pauseFor("Paused - any key goes on, Esc stops"))
        stopped = true;
    }
    if (nowMs() >= nextPresent) {
      m.present();
      nextPresent = nowMs() + kPresentMs;
    }
    return !stopped;
  };
  auto print = [&](const std::string& line) {
    MOUSEOFF();
    con.print(line);
    con.newline();
    MOUSEON();
    // One line fewer than the region has rows: each line is followed by a newline, so the cursor
    // is then on the last row and nothing of this page has scrolled away. Extra rows for long
    // paths and names count too.
    if (req.pagewise && ++lines == kWorkBottom - kWorkTop) {
      lines = 0;
      if (!pauseFor("More - any key goes on, Esc stops")) stopped = true;
    }
  };
  findFiles(
      req,
      [&](const Found& f) {
        // walk asks keepGoing only on entering a directory, so the rest of the current one still
        // arrives after a stop. It is dropped here, and the totals agree with what was listed.
        if (stopped) return;
        ++count;
        bytes += f.size;
        // A path longer than its column has a row of its own, and the size
        // and date follow on the next row in their columns.
        std::string path = f.dosPath;
        if (path.size() > kPathWidth) {
          print(path.substr(0, 79));
          path.clear();
        }
        char line[160];
        std::snprintf(line, sizeof line, "%-*s %13s %s", static_cast<int>(kPathWidth), path.c_str(),
                      withCommas(f.size).c_str(), stampText(f.stamp).c_str());
        std::string text = line;
        // The long name where the DOS name differs, beside it or under it.
        if (upperAscii(f.host) != f.dosPath.substr(f.dosPath.rfind('\\') + 1)) {
          // A usual row takes 34 + 1 + 13 + 1 + 17 = 66 columns, so a long name of up to 11
          // characters fits beside it and a longer one gets its own row.
          if (text.size() + 2 + f.host.size() <= 79) {
            text += "  " + f.host;
          } else {
            print(text.substr(0, 79));
            text = "    " + f.host;
          }
        }
        print(text.substr(0, 79));
        // A look at the keyboard now and then, not at every match.
        if (count % 256 == 0) keepGoing();
      },
      keepGoing);
  if (stopped) print("Stopped.");
  print(" " + withCommas(count) + " file(s) found, " + withCommas(bytes) + " bytes");
  // The scroll region set at the start must not outlast the listing.
  con.resetScrollRegion();
  drawKeyLine(count ? "Done" : "No file matched " + req.pattern);
}

}  // namespace crv
