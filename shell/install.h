// The product's programs in the home directory: the links CRV10.EXE,
// CRVAP.EXE, ... in \CRV310 of the home drive, which the shell's companion
// entries and the DOS PATH reach.
#pragma once

#include <string>
#include <vector>

namespace crv {

// install false (every start of the shell): when C:\CRV.CFG names a home
// drive whose \CRV310 exists, add the links missing there; nothing else is
// made and nothing is said.
// install true (crv10 --install): also make C:\CRV.CFG (naming drive C)
// and the home directory with its DATA directory when they are missing.
// Each step taken is one line in lines; false when the programs could not
// all be linked.
bool LINKPROGS(bool install, std::vector<std::string>& lines);

// crv10 --install: LINKPROGS(true), its lines printed on standard output.
// Ends the program with status 1 when something could not be done.
void INSTALLCMD();

}  // namespace crv
