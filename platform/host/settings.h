// Host-side settings: the drive map, the state directory and the sections
// other parts read (colours, sound). Where they come from, first match wins:
//   1. CORVELLE_DRIVES / CORVELLE_STATE in the environment. With them no
//      settings file is read or written and no default is created.
//      CORVELLE_DRIVES="C=/tmp/t/c;D=/tmp/t/d;A=/tmp/t/a:floppy" (a ":floppy"
//      or ":fixed" tail gives the kind; ":inside" keeps symbolic links under
//      the root; a size such as ":720K" or ":none" the medium's capacity);
//      CORVELLE_STATE="/tmp/t/state".
//   2. $XDG_CONFIG_HOME/corvelle/corvelle.ini (~/.config when unset).
//   3. The built-in default, created on first run and then written to the
//      settings file: drive C: at $XDG_DATA_HOME/corvelle/c (~/.local/share)
//      holding CRV.CFG ("C" CR LF), CRV310\ with links CRV10.EXE, CRVAP.EXE,
//      CRVAI.EXE to the installed programs, and CRV310\DATA\; drive H: is
//      the user's home directory; the state lives in
//      $XDG_STATE_HOME/corvelle (~/.local/state).
//
// The settings file:
//   [drive C]
//   path = /home/me/.local/share/corvelle/c
//   kind = fixed          ; or floppy
//   label = CORVELLE      ; volume label, optional
//   links = any           ; or inside
//   dot files = hidden    ; or shown, or absent: host names that start
//                         ; with a dot as Hidden files (unless attributes
//                         ; were stored for them), as plain ones, or left
//                         ; out of the drive; the built-in H: has absent
//   size = 1440K          ; what the medium holds: bytes, K, M (1.44M) or
//                         ; none; floppies default to 1440K, fixed drives
//                         ; to the host file system's size
//   [state]
//   dir = /home/me/.local/state/corvelle
// Other sections are kept as read, for the parts that own them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/drive.h"

namespace crv {

class Dos;

struct Settings {
  std::vector<Drive> drives;  // in letter order
  std::string stateDir;
  std::string file;  // the settings file read or written; "" for the environment
  bool fromEnvironment = false;
  // Read with makeFiles false where there was no settings file yet: the
  // built-in default, whose directories and files are still to be made.
  bool firstRun = false;
  std::map<std::string, std::map<std::string, std::string>> sections;  // as read

  std::string get(const std::string& section, const std::string& key,
                  const std::string& fallback = "") const;
  // A yes-or-no setting: yes, 1 or true; no, 0 or false; nothing for
  // anything else (absent, or a word such as auto).
  std::optional<bool> yesNo(const std::string& section, const std::string& key) const;
};

// The settings of this run, as described above; creates the built-in
// default when nothing else is there. Errors (an unreadable settings file, a
// drive map that names no drive) are reported with FatalError. With
// makeFiles false nothing is created yet (no default, no state directory):
// a program that may still refuse to run makes them with makeSettingsFiles
// once it does run.
Settings loadSettings(bool makeFiles = true);
void makeSettingsFiles(Settings& s);

// The volume labels the settings file gives its drives now, by letter (""
// for a drive section without one), read without creating or changing
// anything; nothing when the drive map comes from the environment or the
// file cannot be read whole, and nothing either while the file is the one
// this call read last time (the same inode, size and modification time), so
// that asking after every program a batch file runs costs one stat. For a
// running program to see a label another program stored.
std::optional<std::map<char, std::string>> labelsInSettingsFile();

// One section of the settings file as it stands now ("dos programs"), read
// without creating or changing anything, for a part that looks at its
// settings each time it is used; empty when the drive map comes from the
// environment, or the file is missing, unreadable or has no such section.
std::map<std::string, std::string> settingsFileSection(const std::string& name);

// Read settings-file text into s.sections: 0, or the number of the first
// line that cannot be read (lines may be of any length).
int parseIni(const std::string& text, Settings& s);

// The drive map out of s.sections' [drive X] sections, added to s.drives
// in letter order; a section that cannot be read is a FatalError naming it.
void drivesFromSections(Settings& s);

// Parse a CORVELLE_DRIVES value; false when an entry is malformed.
bool parseDriveList(const std::string& text, std::vector<Drive>& drives);

// The drive layer for the settings: the drive map, with the drive and
// directory holding the host's working directory current when one maps it,
// else C:\ (the first drive when there is no C:).
std::unique_ptr<Dos> makeDos(const Settings& settings);

// The directory holding the running program (beside /proc/self/exe).
std::string programDir();

}  // namespace crv
