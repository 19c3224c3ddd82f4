/*
 * Shows two pages in the same box: an overview of the machine, and speed figures measured on
 * request. CRVSI keeps one flag for the page in view. While it is off, the overview is read afresh
 * and drawn on each pass of the loop, and the wait for input ends after a second. The speed page
 * is drawn only when F2 asks for it, since measuring holds up the program, and then stays until a
 * key changes it.
 */
#include "companions/sysinfo/crvsi.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "companions/sysinfo/speed.h"
#include "kit/dialog.h"
#include "platform/dos/dos.h"
#include "platform/host/hostinfo.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kLeft = 2, kRight = 79;

// The attribute lets the compiler check the arguments against the format, so strings must be
// passed with c_str(). Results are cut at 159 characters.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char buf[160];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Sizes as the tools of the time gave them: bytes up to 10 KB, then K, M or
// G with one decimal.
std::string size(double bytes) {
  const char* units[] = {"K", "M", "G", "T"};
  if (bytes < 10240) return format("%.0f bytes", bytes);
  // Starts one below K because the loop below runs at least once for sizes that get here. 10240
  // bytes become 10.0K, and 10 MB pass through 10240 K to become 10.0M. The limit on u keeps the
  // index at T for anything larger.
  int u = -1;
  while (bytes >= 1024 * 10 && u < 3) bytes /= 1024, ++u;
  return format("%.1f%s", bytes, units[u]);
}

void line(int row, const std::string& label, const std::string& value) {
  std::string text = label;
  // The label gets exactly 18 columns, longer ones being cut, so the values line up. Padding the
  // whole to 76 clears an earlier, longer value up to the border.
  text.resize(18, ' ');
  text += value;
  text.resize(static_cast<size_t>(kRight - kLeft - 1), ' ');
  FASTPRNT(" " + text.substr(0, 18), row, kLeft + 1, makeAttr(kDlgFg, kDlgBg));
  FASTPRNT(text.substr(18, text.size() - 19), row, kLeft + 20, makeAttr(15, kDlgBg));
}

void drawOverview() {
  Machine& m = pc();
  HostInfo h = readHostInfo();
  DRAWBOX(3, kLeft, 23, kRight, 4, kDlgFg, kDlgBg, " System ");
  // Values the host does not report are left out or replaced by words: an empty model name here,
  // and a clock rate of 0 below.
  line(4, "Processor", h.cpuModel.empty() ? "(not reported)" : h.cpuModel);
  line(5, "",
       h.cpuMHz > 0 ? format("%d processors at %.0f MHz", h.cpus, h.cpuMHz)
                    : format("%d processors", h.cpus));
  line(6, "Memory",
       size(static_cast<double>(h.memTotal)) + " total, " +
           size(static_cast<double>(h.memAvailable)) + " free");
  int major = 0, minor = 0;
  Dos::version(major, minor);
  // Two digits for the minor number, as DOS writes it: 6 and 22 give 6.22, 5 and 0 give 5.00.
  line(7, "DOS version", format("%d.%02d", major, minor));
  line(8, "Display",
       format("%d x %d text, %s, mouse %s", Screen::kCols, m.screen.rows(),
              m.backend.monochrome() ? "monochrome" : "16 colours",
              m.mouse.installed() ? "installed" : "not installed"));
  // getenv returns null for a variable that is not set, and a string must not be built from null.
  const char* term = std::getenv("TERM");
  line(9, "Terminal", term ? term : "(unknown)");
  line(10, "Up for",
       uptimeText(h.uptime) + format("   load %.2f %.2f %.2f", h.load[0], h.load[1], h.load[2]));
  FASTPRNT(" Drive  Kind    Label        Total      Free       Directory", 12, kLeft + 1,
           makeAttr(kDlgFg, kDlgBg));
  int row = 13;
  // The drive table needs the DOS services; without them the page ends with its heading.
  if (!m.dos) return;
  // The row moves on only for drives that exist, so letters not in use leave no gaps. Rows 13 to
  // 22 hold ten drives, and the border is on row 23.
  for (int n = 0; n < 26 && row <= 22; ++n) {
    const Drive* d = m.dos->drive(n);
    if (!d) continue;
    DiskFree f;
    // The dashes stay when the free space cannot be read, and the drive is still listed.
    std::string total = "-", free = "-";
    if (m.dos->freeSpace(n, f) == doserr::kOk) {
      double cluster = static_cast<double>(f.sectorsPerCluster * f.bytesPerSector);
      total = size(cluster * static_cast<double>(f.totalClusters));
      free = size(cluster * static_cast<double>(f.freeClusters));
    }
    std::string text = format("   %c:   %-7s %-11s  %-10s %-10s ", d->letter,
                              d->kind == DriveKind::Floppy ? "floppy" : "fixed", d->label.c_str(),
                              total.c_str(), free.c_str());
    text += d->root;
    // Padded and then cut to the inside of the box, so a long directory does not run over the
    // right border.
    text.resize(static_cast<size_t>(kRight - kLeft - 1), ' ');
    FASTPRNT(text.substr(0, static_cast<size_t>(kRight - kLeft - 1)), row++, kLeft + 1,
             makeAttr(15, kDlgBg));
  }
}

void drawSpeed() {
  Machine& m = pc();
  DRAWBOX(3, kLeft, 23, kRight, 4, kDlgFg, kDlgBg, " Speed figures ");
  line(5, "", "Measuring ...");
  // Puts the message on the display before the measuring blocks the loop for more than half a
  // second.
  m.present();
  double ints = measureInteger(300), mem = measureMemory(300);
  line(5, "Integer", format("%.0f million operations a second", ints / 1e6));
  line(6, "Memory copy", size(mem) + " a second");
  DiskSpeed disk;
  std::string error, dir;
  if (m.dos) {
    // Makes the root of the current drive, such as C:\. The array has no zero byte at the end, so
    // the length is given to assign().
    char cur[3] = {static_cast<char>('A' + m.dos->currentDrive()), ':', '\\'};
    dir.assign(cur, 3);
  }
  line(8, "Disk " + dir.substr(0, 2), "Measuring ...");
  m.present();
  // The scratch file is 16 MB. The test of m.dos comes first because the call dereferences it.
  if (m.dos && measureDisk(*m.dos, dir, 16u << 20, disk, error))
    line(
        8, "Disk " + dir.substr(0, 2),
        size(disk.writeBytesPerSec) + " a second written, " + size(disk.readBytesPerSec) + " read");
  else
    line(8, "Disk " + dir.substr(0, 2), "cannot be measured: " + error);
  line(10, "", "Measured now: a busy machine gives lower figures.");
}

}  // namespace

const CompanionInfo& systemInfo() {
  static const CompanionInfo info{
      "crvsi",
      "System Information",
      {"System Information", "", "The machine, its memory and drives, refreshed every second.",
       "F2    measure the speed figures (processor, memory, the current drive)",
       "F3    back to the overview (Esc too, on the speed page)",
       "Esc   back to Corvelle from the overview"}};
  return info;
}

void CRVSI(const std::string&) {
  Machine& m = pc();
  m.console.showCursor(false);
  clearWork();
  bool speed = false;
  for (;;) {
    if (!speed) drawOverview();
    drawKeyLine(speed ? "F1 Help  F2 Measure again  F3 or Esc Overview"
                      : "F1 Help  F2 Speed figures  Esc Quit");
    // The overview waits at most a second, so that it is drawn again with new figures; the speed
    // page has nothing to refresh and waits without a limit.
    Input in = nextInput(speed ? -1 : nowMs() + 1000);
    // Esc leaves the page it is on: the speed page for the overview, the
    // overview for Corvelle.
    if (in.is(keys::kEsc) && !speed) return;
    if (in.isExt(60)) {  // F2
      speed = true;
      drawSpeed();
    } else if (in.isExt(61) || in.is(keys::kEsc)) {  // F3
      // Clearing the flag is enough, as the next pass draws the overview over the speed page.
      speed = false;
    }
  }
}

}  // namespace crv
