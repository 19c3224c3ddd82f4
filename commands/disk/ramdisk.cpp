/*
 * Asks for a RAM-disk driver and its settings, then turns the answers into one DEVICE line for
 * CONFIG.SYS. The menu command confirms, picks a driver by key and hands over to that driver's
 * dialogue, which builds the line and passes it to the shared append routine. That routine finds
 * the end of the text, writes there and undoes a failed write. Its errors are thrown, so they skip
 * the rest of the dialogue, including the reboot message.
 */
#include "commands/disk/ramdisk.h"

#include "kit/dialog.h"
#include "kit/mouse.h"
#include "kit/wipe.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"

namespace crv {

namespace {

constexpr const char* kConfigSys = "C:\\CONFIG.SYS";
constexpr const char* kSizeQuestion = "What is the size of the RAM disk in KBytes? ";

bool isYes(const std::string& s) {
  return s == "Y" || s == "y";
}
bool isNo(const std::string& s) {
  return s == "N" || s == "n";
}

// A question centred on row, the answer read right after it.
std::string askAfter(const char* question, int row) {
  say(question, row);
  return pc().lineInput();
}

[[noreturn]] void fail(int rc) {
  throw FatalError(dosErrorText(rc));
}

// VDISK.SYS: size, 512-byte sectors, 2 directory entries, and where it lives.
void vdiskDriver() {
  clearWorkArea();
  dialogBox(3, 10, 9, 70);
  std::string size = askAfter(kSizeQuestion, 4);
  std::string expanded = askAfter("Will it utilize EXPanded memory? ", 5);
  std::string extended;
  if (isNo(expanded)) {
    // Blanks row 5 inside the box, so this question replaces the first one and its answer.
    WIPE(4, 6, 10, 70, kDlgBg);
    extended = askAfter("Will it utilize EXTended memory? ", 5);
  }
  // An answer other than Y or N to the first question skips the second, and the line then carries
  // no switch.
  std::string memory = isYes(expanded) ? "/A" : isYes(extended) ? "/E" : "";
  appendTextLine(kConfigSys, "DEVICE = VDISK.SYS " + size + " 512 2 " + memory);
  dialogBox(3, 10, 6, 70);
  say("The RAM disk has the following parameters:", 4);
  say(size + " kilobytes; 512 sectors; 2 directory entries.", 5);
  pauseFor(2);
  clearWorkArea();
}

void ramdriveDriver() {
  clearWorkArea();
  dialogBox(3, 10, 5, 70);
  std::string size = askAfter(kSizeQuestion, 4);
  appendTextLine(kConfigSys, "DEVICE = RAMDRIVE.SYS " + size);
}

}  // namespace

void appendTextLine(const std::string& dosPath, const std::string& line) {
  Dos& dos = drives();
  DosFile file(dos);
  bool created = false;
  int rc = file.open(dosPath, openmode::kReadWrite);
  if (rc == doserr::kFileNotFound) {
    rc = file.create(dosPath, 0);
    created = rc == doserr::kOk;
  }
  if (rc != doserr::kOk) fail(rc);
  const int h = file.handle();

  // Where the text ends: before any end-of-file marks.
  int64_t end = 0, pos = 0;
  rc = dos.seek(h, 0, Seek::End, end);
  std::string marks;
  // Starting as a line feed makes an empty file count as ending in a complete line.
  char last = '\n';
  while (rc == doserr::kOk && end > 0) {
    size_t got = 0;
    rc = dos.seek(h, end - 1, Seek::Set, pos);
    if (rc == doserr::kOk) rc = dos.read(h, &last, 1, got);
    // A read that succeeds with no byte would leave the preset line feed in place and pass for a
    // real line end.
    if (rc == doserr::kOk && got != 1) rc = doserr::kGeneralFailure;
    if (rc != doserr::kOk || last != '\x1a') break;
    marks += last;
    last = '\n';
    --end;
  }
  if (rc != doserr::kOk) fail(rc);

  // Writing starts over the old marks, so they are added again behind the line. For "A" plus one
  // Ctrl+Z, end is 1 and the text is CR LF, the line, CR LF, Ctrl+Z.
  std::string text = (last == '\n' ? "" : "\r\n") + line + "\r\n" + marks;
  size_t done = 0;
  rc = dos.seek(h, end, Seek::Set, pos);
  if (rc == doserr::kOk) rc = dos.write(h, text.data(), text.size(), done);
  // DOS reports a full disk as a successful write with a short count.
  if (rc == doserr::kOk && done != text.size()) rc = doserr::kDiskFull;
  int closed = file.close();
  // An earlier error is kept in preference to the one from closing.
  if (rc == doserr::kOk) rc = closed;
  if (rc == doserr::kOk) return;

  // Leave no half-written line: the file is given back as it was.
  if (created) {
    dos.remove(dosPath);
  } else if (file.open(dosPath, openmode::kWrite) == doserr::kOk) {
    const int again = file.handle();
    // Puts the marks back at their old offset; the zero-byte write then cuts off whatever follows
    // them.
    if (dos.seek(again, end, Seek::Set, pos) == doserr::kOk &&
        dos.write(again, marks.data(), marks.size(), done) == doserr::kOk)
      dos.write(again, marks.data(), 0, done);  // the length ends here
    file.close();
  }
  fail(rc);
}

void MAKERAMDRV() {
  MOUSEOFF();
  messageBox(3, 10, 9, 70,
             {"The CONFIG.SYS file must be in the root directory of",
              "C: drive and VDISK.SYS or RAMDRIVE.SYS must be in",
              "the path before this option will prove successful."});
  say("Continue the operation? (Y/N)", 8);
  Key answer = pc().waitKey();
  // Only N cancels; any other key goes on.
  if (answer == "N" || answer == "n") {
    clearWorkArea();
    MOUSEON();
    return;
  }
  messageBox(3, 10, 6, 70,
             {"Which ramdrive are you using?", "<1> = VDISK.SYS or <2> = RAMDRIVE.SYS"});
  Key driver = pc().waitKey();
  clearWorkArea();
  if (driver == "1") vdiskDriver();
  if (driver == "2") ramdriveDriver();
  say("You will have to reboot the system after", 7);
  say("this operation in order to use the drive.", 8);
  pauseFor(2);
  clearWorkArea();
  MOUSEON();
}

}  // namespace crv
