/*
 * Holds the table of the product's programs and turns a DOS name into the path of an executable
 * host file. ownProgramPath() strips the extension and searches the table, ownProgramDir() picks
 * the directory by the program's kind, and ownProgramFile() checks that the file can be run.
 */
#include "platform/products.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "platform/settings.h"

#ifndef CRV_PRIVATE_REL
#error "the build gives the private programs' directory relative to PREFIX/bin"
#endif

namespace crv {

namespace {

using enum ProgramKind;

// The file names must be lower case, since sameName() folds only the DOS side. The usage text is
// printed after the program's name in its help, and an empty one adds nothing.
constexpr OwnProgram kPrograms[] = {
    {"crv10", true, Main, "[BW] [IM] [43 | 50]",
     "The Corvelle desktop: a menu bar with pull-down menus for files, directories, disks and "
     "the companion programs. IM: the menus ignore the mouse; 43 or 50: that many screen rows; "
     "BW is accepted and changes nothing."},
    {"crvap", true, Main, "[MM-DD-YY | MM-DD-YYYY | MM-DD | HELP]",
     "The scheduler: one day's appointments in twelve hourly slots, today's when no date is "
     "given; HELP shows the date formats."},
    {"crvai", true, Main, "",
     "The month calendar: moves by day, week, month and year, opens a day in the scheduler."},
};

bool sameName(std::string_view dos, std::string_view file) {
  if (dos.size() != file.size()) return false;
  for (size_t i = 0; i < dos.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(dos[i])) != file[i]) return false;
  return true;
}

bool isDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::span<const OwnProgram> ownPrograms() {
  return kPrograms;
}

// Compares exactly, with case and without stripping an extension, unlike ownProgramPath().
const OwnProgram* findOwnProgram(std::string_view file) {
  for (const OwnProgram& p : kPrograms)
    if (file == p.file) return &p;
  return nullptr;
}

std::string ownProgramDir(ProgramKind kind, const std::string& binDir) {
  if (kind == Main) return binDir;
  std::string installed = binDir + "/" CRV_PRIVATE_REL;
  // Without the private directory, the other kinds are looked for beside the main programs.
  return isDir(installed) ? installed : binDir;
}

std::string ownProgramFile(const OwnProgram& program) {
  std::string path = ownProgramDir(program.kind, programDir()) + "/" + program.file;
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::string ownProgramPath(std::string_view dosName) {
  std::string_view base = dosName;
  // "CRVAP.EXE" loses its last four characters and is looked up as "CRVAP"; a bare ".EXE" is too
  // short to be stripped, so the base never becomes empty here.
  if (base.size() > 4) {
    std::string_view ext = base.substr(base.size() - 4);
    if (sameName(ext, ".exe") || sameName(ext, ".com")) base.remove_suffix(4);
  }
  for (const OwnProgram& p : kPrograms)
    if (sameName(base, p.file)) return ownProgramFile(p);
  return {};
}

}  // namespace crv
