// Rename Directory, and the rename through an extended file control block
// that it runs on.
#include <array>
#include <cstdint>
#include <string_view>

#include "commands/dirops/dirdlg.h"
#include "commands/dirops/dirops.h"
#include "commands/fileops/crittrap.h"
#include "kit/dialog.h"
#include "kit/picked.h"
#include "kit/wipe.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "util/drives.h"

namespace crv {

namespace {

// The extended file control block of a rename, as DOS lays it out.
using RenameBlock = std::array<uint8_t, 44>;
constexpr size_t kAttrByte = 6, kDriveByte = 7, kOldName = 8, kNewName = 24, kFieldLen = 11;
constexpr size_t kNameChars = 8;

RenameBlock renameTemplate() {
  RenameBlock b{};
  b[0] = 0xFF;          // extended block
  b[kAttrByte] = 0x10;  // directories as well as plain files
  b[kDriveByte] = 0;    // the current drive
  for (size_t i = 0; i < kFieldLen; ++i) b[kOldName + i] = b[kNewName + i] = ' ';
  b[35] = ' ';
  return b;
}

// Copy a typed name into a name field: up to a zero character, the end of
// the text or 8 characters. False for a character DOS would take as a path,
// a drive or a wildcard.
bool fillName(std::string_view name, RenameBlock& b, size_t at) {
  for (size_t i = 0; i < name.size() && i < kNameChars && name[i] != '\0'; ++i) {
    if (std::string_view(":\\/.*?").find(name[i]) != std::string_view::npos) return false;
    b[at + i] = static_cast<uint8_t>(name[i]);
  }
  return true;
}

// A name field as a DOS name: the blanks that pad it dropped.
std::string fieldName(const RenameBlock& b, size_t at) {
  std::string name(b.begin() + static_cast<long>(at),
                   b.begin() + static_cast<long>(at + kNameChars));
  std::string ext(b.begin() + static_cast<long>(at + kNameChars),
                  b.begin() + static_cast<long>(at + kFieldLen));
  name.erase(name.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') + 1);
  return ext.empty() ? name : name + "." + ext;
}

// DOS's rename service on a file control block: the entry of the old name in
// the current directory of the block's drive, found only when its hidden,
// system and directory bits are among the block's attribute, takes the new
// name. Returns the failing call's DOS code, 0 on success.
int fcbRename(const RenameBlock& b) {
  Dos& dos = drives();
  std::string drive;
  if (b[kDriveByte] != 0) drive = std::string(1, static_cast<char>('A' + b[kDriveByte] - 1)) + ":";
  std::string from = drive + fieldName(b, kOldName), to = drive + fieldName(b, kNewName);
  uint8_t attrs = 0;
  int rc = dos.getAttributes(from, attrs);
  int failed = rc != doserr::kOk;
  TRAPCHECK(failed, rc);
  if (failed) return rc;
  constexpr uint8_t kSearchBits = attr::kHidden | attr::kSystem | attr::kDirectory | attr::kVolume;
  if ((attrs & kSearchBits & ~b[kAttrByte]) != 0) return doserr::kFileNotFound;
  rc = dos.rename(from, to);
  failed = rc != doserr::kOk;
  TRAPCHECK(failed, rc);
  return failed ? rc : doserr::kOk;
}

// The name a typed answer stands for: its first 8 characters, up to a zero
// character, without the blanks a field would pad them with.
std::string shortName(const std::string& typed) {
  std::string s = typed.substr(0, std::min(typed.find('\0'), kNameChars));
  return s.erase(s.find_last_not_of(' ') + 1);
}

// The current directory noted at the start, made current again whichever
// way the dialogue ends (a restart unwinds through here too).
class KeepCurrentDir {
 public:
  KeepCurrentDir() { CURDIR(dir); }
  ~KeepCurrentDir() { restore(); }
  void restore() {
    if (done_) return;
    done_ = true;
    int ok = 0;
    DIRCHANGE(dir, ok);
  }
  std::string dir;

 private:
  bool done_ = false;
};

// The canonical DOS path of a name in the current directory, "" if none.
std::string canonical(const std::string& name) {
  Resolved r;
  if (name.empty() || drives().resolve(name, r) != doserr::kOk || !r.exists) return "";
  return r.dos;
}

}  // namespace

void DIRRENAME(const std::string& oldName, const std::string& newName, int& code) {
  TrapScope trap;
  RenameBlock block = renameTemplate();
  // A field left blank (a name of blanks, or one that starts with a zero
  // character) is as empty as no name: it would stand for the current
  // directory itself.
  if (oldName.empty() || newName.empty() || !fillName(oldName, block, kOldName) ||
      !fillName(newName, block, kNewName) || fieldName(block, kOldName).empty() ||
      fieldName(block, kNewName).empty()) {
    code = dirrename::kBadName;
  } else {
    // The platform keeps no disk transfer area of the caller's that the
    // rename could overwrite, so there is none to save and put back.
    int rc = fcbRename(block);
    if (TRAPCODE() != 0)
      code = rc;  // 19 + critical-error number
    else
      code = rc == doserr::kOk ? dirrename::kOk : dirrename::kRefused;
  }
}

void NAMEDIR() {
  KeepCurrentDir keep;
  std::string root;
  CURDRIVE(root);
  int ok = 0;
  DIRCHANGE(root + "\\", ok);
  openDialogue(4, 18, 11, 63);

  say("What is the current name of the directory?", 5);
  say("(Enter a directory name only.)", 6);
  std::string oldName = askLine(7, 20);
  say("What is the new name of the directory?", 8);
  say("(Enter a directory name only.)", 9);
  std::string newName = askLine(10, 20);
  if (oldName.empty() || newName.empty())
    refuse(4, 11, 18, 63, "You must enter a directory name.", 7);

  std::string before = canonical(shortName(oldName));
  int code = 0;
  DIRRENAME(oldName, newName, code);
  WIPE(4, 11, 18, 63, kDlgBg);
  if (code != dirrename::kOk) {
    say(upperText(oldName) + " could not be renamed.", 7);
  } else {
    say(upperText(oldName) + " has been renamed to " + upperText(newName), 7);
    // The noted directory may be the one just renamed, or lie inside it: it
    // is still the user's current directory, under the new name.
    std::string after = canonical(shortName(newName));
    const std::string& d = keep.dir;
    if (!before.empty() && !after.empty() &&
        (d == before || d.compare(0, before.size() + 1, before + "\\") == 0))
      keep.dir = after + d.substr(before.size());
  }
  pauseFor(2);
  keep.restore();
  endDialogue();
}

}  // namespace crv
