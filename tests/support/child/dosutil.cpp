// Stands in for the DOS disk utilities (backup, restore, chkdsk, diskcopy)
// in tests: installed under the utility's name, it prints the command line
// that reached it ("CHKDSK.EXE b: /f") and adds the same line to DOSUTIL.LOG
// in its working directory, so that a test can read it after the screen has
// been cleared. Started by its own name with --help (someone trying the
// programs of the build), it says what it is and writes nothing.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string name = argc > 0 ? argv[0] : "";
  name = name.substr(name.rfind('/') + 1);
  if (name == "crvdosutil" && (argc < 2 || std::strcmp(argv[1], "--help") == 0)) {
    std::printf(
        "Usage: crvdosutil (as BACKUP.EXE, RESTORE.EXE, CHKDSK.EXE or DISKCOPY.EXE)\n"
        "A stand-in of the tests for the DOS disk utilities: it prints the command\n"
        "line it was given and adds it to DOSUTIL.LOG in its working directory.\n"
        "It is not installed; the utilities themselves are backup, restore, chkdsk\n"
        "and diskcopy.\n");
    return 0;
  }
  std::string line = name;
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  std::printf("%s\r\n", line.c_str());
  std::FILE* log = std::fopen("DOSUTIL.LOG", "a");
  if (!log) return 1;
  std::fprintf(log, "%s\n", line.c_str());
  return std::fclose(log) == 0 ? 0 : 1;
}
