/*
 * Answers questions about drives and runs directory and file calls through the shared drives()
 * object, so a change of current drive affects later calls. Two numberings meet here: a drive text
 * becomes 1 for A, with 0 for the current drive, while the current drive and the free space call
 * count A as 0. The path commands share one helper that turns DOS codes into a 1 or 0 flag.
 */
#include "util/drives.h"

#include <cctype>

#include "platform/dos/dos.h"
#include "platform/dos/dosnames.h"
#include "platform/pc/machine.h"

namespace crv {
namespace {

// The DOS drive number of a drive text (1 = A), 0 for the current drive.
int driveNumber(const std::string& drive) {
  // Only the first character counts, in either case: "c" and "C:" both give 3.
  if (drive.empty()) return 0;
  return std::toupper(static_cast<unsigned char>(drive[0])) - 'A' + 1;
}

// Run a DOS call on the upper-cased text; an empty text calls nothing.
template <typename Call>
void pathCall(const std::string& text, int& ok, Call call) {
  ok = 0;
  if (text.empty()) return;
  ok = call(dosUpper(text)) == doserr::kOk ? 1 : 0;
}

}  // namespace

void DISKINFO(std::string& drive, uint64_t& totalClusters, uint64_t& sectorsPerCluster,
              uint64_t& bytesPerSector, uint64_t& freeClusters) {
  int n = driveNumber(drive);
  DiskFree f;
  int rc = drives().freeSpace(n == 0 ? drives().currentDrive() : n - 1, f);
  if (rc != doserr::kOk) {
    totalClusters = bytesPerSector = freeClusters = 0;
    // DRVFREE recognises a failed call by this value alone, so both places must change together.
    sectorsPerCluster = 0xFFFF;
    return;
  }
  totalClusters = f.totalClusters;
  sectorsPerCluster = f.sectorsPerCluster;
  bytesPerSector = f.bytesPerSector;
  freeClusters = f.freeClusters;
}

void DRVFREE(std::string& drive, uint64_t& total, uint64_t& free, uint64_t& used) {
  if (drive.empty()) CURDRIVE(drive);
  uint64_t tc = 0, spc = 0, bps = 0, fc = 0;
  DISKINFO(drive, tc, spc, bps, fc);
  if (spc == 0xFFFF) {
    total = free = used = 0;
    return;
  }
  // For example, 1000 clusters of 8 sectors of 512 bytes make 4096000 bytes.
  total = tc * spc * bps;
  free = fc * spc * bps;
  used = total - free;
}

void VALDDRIV(std::string& drives) {
  drives.clear();
  for (char c = 'A'; c <= 'Z'; ++c) {
    int valid = 0;
    DRVVALID(std::string(1, c), valid);
    if (valid) drives.push_back(c);
  }
}

void DRVVALID(const std::string& letter, int& valid) {
  std::string saved;
  // The test really selects the drive, so the current one is saved first and selected again
  // afterwards. SELDRIVE takes a bare letter, hence the colon is cut off.
  CURDRIVE(saved);
  SELDRIVE(letter, valid);
  int ignored = 0;
  SELDRIVE(saved.substr(0, 1), ignored);
}

void SELDRIVE(const std::string& letter, int& ok) {
  ok = 0;
  // Only the letter alone names a drive; anything else ("C:", "") would
  // never compare equal below, so it selects nothing either.
  if (letter.size() != 1) return;
  std::string u = dosUpper(letter);
  drives().selectDrive(static_cast<unsigned char>(u[0]) - 65);
  // Success is judged by asking which drive is current now, not by the result of the call.
  std::string cur;
  CURDRIVE(cur);
  ok = cur.substr(0, 1) == u ? 1 : 0;
}

void CURDRIVE(std::string& drive) {
  drive = std::string(1, static_cast<char>('A' + drives().currentDrive())) + ":";
}

void CURDIR(std::string& drive) {
  int n = driveNumber(drive);
  std::string path;
  // A first character below '@', such as a digit, gives a negative number and is turned away here.
  if (n < 0 || drives().getCurrentDir(n, path) != doserr::kOk) {
    drive.clear();
    return;
  }
  char letter = static_cast<char>('A' + (n == 0 ? drives().currentDrive() : n - 1));
  drive = std::string(1, letter) + ":\\" + path;
}

void DIRMAKE(const std::string& path, int& ok) {
  pathCall(path, ok, [](const std::string& p) { return drives().makeDir(p); });
}

void DIRREMOVE(const std::string& path, int& ok) {
  pathCall(path, ok, [](const std::string& p) { return drives().removeDir(p); });
}

void DIRCHANGE(const std::string& path, int& ok) {
  pathCall(path, ok, [](const std::string& p) { return drives().changeDir(p); });
}

void FILEDELETE(const std::string& name, int& ok) {
  pathCall(name, ok, [](const std::string& p) { return drives().remove(p); });
}

}  // namespace crv
