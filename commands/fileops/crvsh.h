// The "File Search" tool: search one file for a run of bytes and list every
// byte position where it starts.
#pragma once

namespace crv {

void CRVSH();

}  // namespace crv
