// The "Set Attributes" command: for each file tagged in the file selector,
// show its attributes, read the letters of the wanted ones and set exactly
// those.
#pragma once

namespace crv {

void FILEATTR();

}  // namespace crv
