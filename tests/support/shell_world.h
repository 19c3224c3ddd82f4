// The former name of the end-to-end world, for the files not yet moved over
// to tests/support/world.h.
#pragma once

#include "tests/support/world.h"

namespace crv::test {

using ShellWorld = DesktopWorld;

}  // namespace crv::test
