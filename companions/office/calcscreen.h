// The calculator's screen: the keys drawn as buttons (typed or clicked) and
// the paper tape beside them.
#pragma once

namespace crv {

void CALCULATOR();

}  // namespace crv
