// The Disk menu's drive commands: four that ask for drive letters and run a
// DOS disk utility on them through the command interpreter, Change Drive and
// Default Drive. Each answer is one keystroke typed while the drive panel
// shows the available drives; an empty or unknown drive ends the command with
// a message, and nothing is run.
#pragma once

namespace crv {

// Backup Drive: "backup <drive>:\ <target>: /s /f /l".
void BACKUPDRV();
// Restore Drive: "restore <backup disk>: <drive>:".
void RESTOREDRV();
// Check Drive: "chkdsk <drive>: /f", its report kept until a key is pressed.
void CHECKDRV();
// Disk Copy: "diskcopy <source>: <target>:".
void COPYDISK();
// Change Drive: make the drive typed the current one.
void CHANGEDRV();
// Default Drive: show the current drive for three seconds.
void SHOWDRV();

}  // namespace crv
