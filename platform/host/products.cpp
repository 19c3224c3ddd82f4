/*
 * Holds the constant table of the product's programs and answers questions about it: which row a
 * DOS name or a host file belongs to, and where that row's executable lies. Paths start from the
 * running program's own directory, and the file system is asked anew on each call, as nothing is
 * cached. The lookup by DOS name, the lookup by host file and the linking into the home directory
 * all go through ownProgramFile, whose empty string means "not usable here". Lookups walk the
 * table from the top and stop at the first match. The linking changes the disk; the other
 * functions just read it.
 */
#include "platform/host/products.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/host/settings.h"

#ifndef CRV_PRIVATE_REL
#error "the build gives the private programs' directory relative to PREFIX/bin"
#endif

namespace crv {

namespace {

using enum ProgramKind;

// File names must be in lower case, because sameName folds just the typed name. A program without
// arguments has "" as its usage, not nullptr, since usageText reads the first character. The
// pieces of a long about text are joined by the compiler, so each piece but the last ends in a
// blank; usageText wraps the result at 79 columns. Rows that give no package get nullptr.
constexpr OwnProgram kPrograms[] = {
    {"crv10", "Corvelle", true, Main, "[BW] [IM] [43 | 50]",
     "The Corvelle desktop: a menu bar with pull-down menus for files, directories, disks and "
     "the companion programs. IM: the menus ignore the mouse; 43 or 50: that many screen rows; "
     "BW is accepted and changes nothing. crv10 --install links the programs into the home "
     "directory of the drive map (making C:\\CRV.CFG and \\CRV310 where missing) and says what "
     "it did."},
    {"crvap", "Scheduler", true, Main,
     "[MM-DD-YY | MM-DD-YYYY | MM-DD | HELP] | --export FILE.ics [FROM [TO]] | --import "
     "FILE.ics [--append]",
     "The scheduler: one day's appointments in twelve hourly slots, today's when no date is "
     "given; HELP shows the date formats. --export writes the appointments (of the days FROM "
     "to TO) as iCalendar events, --import puts a calendar's events into their hours' slots "
     "and changes nothing when a slot holds another text, unless --append adds it there."},
    {"crvai", "Calendar", true, Main, "",
     "The month calendar: moves by day, week, month and year, opens a day in the scheduler."},
    // The companion programs.
    {"crvfv", "File View", true, Companion, "[d:][path]file",
     "File View: shows a file of a DOS drive as text (code page 437 or UTF-8) or as hex, paged "
     "on demand so that files of any size open at once; F1 lists its keys."},
    {"crvff", "File Find", true, Companion, "pattern [d: | d:\\dir ...] [/N] [/P]",
     "File Find: looks for files by a DOS wildcard pattern on every fixed drive or in the "
     "places given and prints each match as it is found; /N leaves out subdirectories, /P "
     "stops after each full screen."},
    {"crvav", "Archive Viewer", true, Companion, "[d:][path]archive",
     "Archive Viewer: lists an archive's entries and lets the user view, tag, extract and test "
     "them; without an archive it asks with the shell's file selector, and it starts the shell "
     "again at the end."},
    {"crvom", "Office", true, Companion, "[[d:][path]file]",
     "The office manager: a menu of the office tools (the calendar, the day's appointments, "
     "Notepad, the phone book, the calculator) and the way back to the desktop; given a file "
     "it is Notepad on that file alone."},
    {"crvpr", "Printers", true, Companion, "",
     "Printers: the print spooler's printers and the chosen one's queue; prints a DOS file "
     "picked with the shell's file selector and cancels jobs.",
     "corvelle-print"},
    {"crvcl", "Conversions", true, Companion, "",
     "Conversions: a value in one unit shown in every unit of its kind as it is typed; number "
     "bases; days between two dates."},
    {"crvpa", "Programmer's Accessories", true, Companion, "",
     "Programmer's Accessories: the code page 437 chart, the 256 colour attributes, an integer "
     "calculator with the bit operations, and the ASCII control codes."},
    {"crvsi", "System Information", true, Companion, "",
     "System Information: the processor, the memory, the drives, the DOS version, the display, "
     "uptime and load, refreshed every second; F2 measures the speed figures."},
    {"crvkb", "Keyboard Functions", true, Companion, "",
     "Keyboard Functions: every key pressed with its PC code, the shift state held with it and "
     "the bytes the terminal sent, and which often-swallowed keys have arrived."},
    {"crvfm", "Format Drive", true, Companion, "",
     "Format Drive: for diskette drives only; shows what is on the drive, asks, moves it all "
     "into the desktop's trash and asks for a new volume label."},
    {"crvrv", "Set Volume", true, Companion, "",
     "Set Volume: the current drive's volume label and serial number, and a new label by DOS's "
     "rules, kept in the drive map."},
    {"crvpk", "Park Drive", true, Companion, "",
     "Park Drive: every mapped drive's pending writes put on the disk, then the word that the "
     "computer may be switched off."},
    // The disk utilities of our DOS (dosutil/).
    {"backup", "BACKUP", false, DosUtility,
     "source:[path][name] target: [/S] [/F] [/M] [/A] [/D:date] [/L[:file]]",
     "BACKUP: copies a drive's files into a backup set, diskette after diskette or into "
     "\\BACKUP of a fixed drive; /S subdirectories too, /M only files with the archive bit, "
     "/A adds to the set, /D files changed on or after the date, /L a log."},
    {"restore", "RESTORE", false, DosUtility,
     "backup: target:[path][name] [/S] [/P] [/M] [/N] [/B:date] [/A:date]",
     "RESTORE: puts the files of a set that BACKUP made back where they came from, each file "
     "whole or not at all; /P asks before replacing, /M and /N only changed or missing files, "
     "/B and /A by the date of the backup."},
    {"chkdsk", "CHKDSK", false, DosUtility, "[drive:][path] [/F] [/V]",
     "CHKDSK: DOS's report on a drive, then what its host directory hides from DOS; /V lists "
     "every file, /F removes our programs' stale temporary files and nothing else."},
    {"diskcopy", "DISKCOPY", false, DosUtility, "[source: [target:]] [/1] [/V]",
     "DISKCOPY: copies a whole floppy-kind drive onto another of its size, or onto itself with "
     "the diskettes swapped, and reads the copy back to compare."},
    {"scan", "SCAN", false, DosUtility, "drive: [drive: ...] | path ... [/options]",
     "SCAN: a virus scan of drives and paths with the signature database of CORVELLE_SCAN_DB or "
     "[scan] database in the settings file; it never downloads.",
     "corvelle-scan"},
    // The external commands of our DOS (doscmd/).
    {"attrib", "ATTRIB", false, DosUtility,
     "[+R | -R] [+A | -A] [+S | -S] [+H | -H] [[d:][path]name] [/S]",
     "ATTRIB: shows or changes the read-only, archive, system and hidden attributes; /S in the "
     "subdirectories too."},
    {"find", "FIND", false, DosUtility, "[/V] [/C] [/N] [/I] \"text\" [[d:][path]name ...]",
     "FIND: the lines of files, or of standard input, that hold a text; /V the lines without "
     "it, /C only their count, /N with line numbers, /I in any case."},
    {"more", "MORE", false, DosUtility, "[[d:][path]name]",
     "MORE: its input, standard input or a file, one screen at a time, with a key between "
     "screens."},
    {"sort", "SORT", false, DosUtility, "[/R] [/+n] [[d:][path]name]",
     "SORT: the lines of its input in order, letters compared without case as DOS does; /R "
     "reverses, /+n compares from column n."},
    {"tree", "TREE", false, DosUtility, "[d:][path] [/F] [/A]",
     "TREE: the directories below a path drawn as a tree; /F their files too, /A in plain "
     "ASCII."},
    {"xcopy", "XCOPY", false, DosUtility,
     "source [destination] [/S] [/E] [/P] [/V] [/D[:date]] [/A | /M]",
     "XCOPY: files and whole directory trees, long host names kept; /S with the subdirectories "
     "that hold files, /E the empty ones too, /P asks for each file, /V reads each copy back, "
     "/D by date, /A and /M only files marked for archiving."},
    {"move", "MOVE", false, DosUtility, "[/Y] source[,source...] destination",
     "MOVE: files to another directory or drive, or a file or directory to a new name; an "
     "existing file is replaced only when the user says so, or with /Y."},
    {"fc", "FC", false, DosUtility, "[/B] [/C] [/N] [/L] [d:][path]name1 [d:][path]name2",
     "FC: compares two files, as text by lines or with /B byte by byte; /C ignores case, /N "
     "numbers the lines, /L compares as text."},
    {"deltree", "DELTREE", false, DosUtility, "[/Y] [d:]path ...",
     "DELTREE: deletes a directory with everything in it, or files, whatever their "
     "attributes; each name is confirmed first unless /Y is given."},
    {"mem", "MEM", false, DosUtility, "",
     "MEM: the memory of the machine in DOS's table; conventional memory shows as free, "
     "extended memory is the host's."},
    // The DOS prompt's EDIT: the office manager's Notepad, by that name.
    {"edit", "EDIT", false, Companion, "[[d:][path]file]",
     "EDIT: the office manager's Notepad on the file named, for the DOS prompt."},
};

// Lowers the case of the first argument alone, so the order of the arguments matters: ("CRVAP",
// "crvap") matches, ("crvap", "CRVAP") does not.
bool sameName(std::string_view dos, std::string_view file) {
  if (dos.size() != file.size()) return false;
  for (size_t i = 0; i < dos.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(dos[i])) != file[i]) return false;
  return true;
}

// Follows symbolic links, so a link to a directory counts. A path that cannot be examined counts
// as no directory.
bool isDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The span views static storage, so it and pointers to its rows stay valid as long as the program
// runs.
std::span<const OwnProgram> ownPrograms() {
  return kPrograms;
}

// Compares exactly, case included: "crvap" finds its row, "CRVAP" and "crvap.exe" do not. Names
// typed in DOS style go to ownProgramPath instead.
const OwnProgram* findOwnProgram(std::string_view file) {
  for (const OwnProgram& p : kPrograms)
    if (file == p.file) return &p;
  return nullptr;
}

std::string ownProgramDir(ProgramKind kind, const std::string& binDir) {
  if (kind == Main) return binDir;
  // binDir is the running program's real directory, so ".." may be taken
  // lexically; the links in the home directory then read /usr/lib/corvelle.
  std::string installed = (std::filesystem::path(binDir) / CRV_PRIVATE_REL).lexically_normal();
  // The directory's existence decides, not that of the single program: once it is there, a program
  // absent from it is not looked for in binDir.
  return isDir(installed) ? installed : binDir;
}

std::string ownProgramFile(const OwnProgram& program) {
  std::string path = ownProgramDir(program.kind, programDir()) + "/" + program.file;
  // The test follows links and asks for execute permission for the real user, so a dangling link
  // gives the empty string too.
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Yields one result per row marked home, in table order, and goes on after a failure. The caller
// has to look at the outcomes: writeDefault in settings.cpp stops on Failed but lets Missing pass.
std::vector<LinkResult> linkHomePrograms(const std::string& hostDir) {
  std::vector<LinkResult> out;
  for (const OwnProgram& own : kPrograms) {
    if (!own.home) continue;
    std::string name = own.file;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF. "crvfv" becomes "CRVFV.EXE" here.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    name += ".EXE";
    const std::string target = ownProgramFile(own);
    const std::string link = hostDir + "/" + name;
    // Tested before the link is looked at, so when the program is missing, whatever stands under
    // that name in the home directory stays as it is, even a dangling link.
    if (target.empty()) {
      out.push_back({name, LinkOutcome::Missing});
      continue;
    }
    struct stat st;
    // lstat looks at the entry itself. With stat a dangling link would seem absent, and the
    // symlink call below would then fail because the name is taken.
    if (::lstat(link.c_str(), &st) == 0) {
      char buf[PATH_MAX];
      // readlink adds no terminating NUL, hence the string built from n bytes below. A plain file
      // or directory gets -1 and so cannot pass for the link.
      ssize_t n = S_ISLNK(st.st_mode) ? ::readlink(link.c_str(), buf, sizeof buf - 1) : -1;
      // Compares the stored text of the link, not the file it reaches. A working link that leads
      // to the same program by another path is therefore reported as Kept.
      if (n >= 0 && std::string(buf, static_cast<size_t>(n)) == target) {
        out.push_back({name, LinkOutcome::Present});
        continue;
      }
      // A link that leads nowhere (the programs were moved) is ours to
      // renew; anything else is the user's.
      struct stat to;
      // Here stat follows the link, so success means that it still leads somewhere. Only a link
      // whose target cannot be reached gets past this test and is removed.
      if (!S_ISLNK(st.st_mode) || ::stat(link.c_str(), &to) == 0) {
        out.push_back({name, LinkOutcome::Kept});
        continue;
      }
      ::unlink(link.c_str());
    }
    // symlink never overwrites. If the old link could not be removed, or hostDir does not exist,
    // the call fails and the result is Failed.
    bool ok = ::symlink(target.c_str(), link.c_str()) == 0;
    out.push_back({name, ok ? LinkOutcome::Linked : LinkOutcome::Failed});
  }
  return out;
}

std::string ownProgramPath(std::string_view dosName) {
  std::string_view base = dosName;
  // A name of four characters or fewer has no room for a stem and an extension, so "SORT" is left
  // whole and a bare ".EXE" is not cut down to nothing.
  if (base.size() > 4) {
    std::string_view ext = base.substr(base.size() - 4);
    // One extension at most is removed: "BACKUP.EXE" becomes "BACKUP", while "BACKUP.EXE.COM"
    // becomes "BACKUP.EXE" and matches no row. Other extensions stay on, so "BACKUP.BAT" is none
    // of ours.
    if (sameName(ext, ".exe") || sameName(ext, ".com")) base.remove_suffix(4);
  }
  // The whole remaining name must match, so one with a drive or directory before it finds nothing.
  for (const OwnProgram& p : kPrograms)
    if (sameName(base, p.file)) return ownProgramFile(p);
  return {};
}

const OwnProgram* ownProgramOfFile(const std::string& hostPath) {
  // With a null buffer realpath allocates the result, which has to be freed here. It fails for a
  // path that does not exist, and the answer is then nullptr.
  char* real = ::realpath(hostPath.c_str(), nullptr);
  if (!real) return nullptr;
  std::string target(real);
  std::free(real);
  // Both sides are resolved in full, so links on either side do not matter. If the files of two
  // rows resolve to one real file, the earlier row is returned.
  for (const OwnProgram& p : kPrograms) {
    const std::string file = ownProgramFile(p);
    char* own = file.empty() ? nullptr : ::realpath(file.c_str(), nullptr);
    // A row whose program is not installed is passed over, so it cannot hide a match further down.
    if (!own) continue;
    bool same = target == own;
    // Freed before the return below, so that the buffer is released on a match as well.
    std::free(own);
    if (same) return &p;
  }
  return nullptr;
}

}  // namespace crv
