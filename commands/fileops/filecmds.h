// The File menu's commands on whole files: copy, move, delete and rename the
// files tagged in the file selector; merge two files into a third; compare
// two files byte by byte into a difference file. Each runs its own dialogue
// and leaves the work area blank (Compare the whole screen).
#pragma once

namespace crv {

void COPYFILE();
void MOVEFILE();
void DELFILE();
void RENAME();
void MERGE();
void COMPARE();

}  // namespace crv
