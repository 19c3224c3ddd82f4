// Pieces the directory dialogues share.
#pragma once

namespace crv {

// Start a dialogue: pointer hidden, yellow on blue, the work area cleared
// and the box drawn.
void openDialogue(int top, int left, int bottom, int right);

// The end of every directory dialogue: work area cleared, pointer shown.
void endDialogue();

}  // namespace crv
