// The external commands of our DOS, one procedure each (one file each, same
// name); apps/<name>.cpp is each one's main(). Each returns its errorlevel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dosprogs/commands/doscmd.h"

namespace crv::doscmd {

int ATTRIB(Env& env, const Args& args);
int FIND(Env& env, const Args& args);
int MORE(Env& env, const Args& args);
int SORT(Env& env, const Args& args);
int TREE(Env& env, const Args& args);
int XCOPY(Env& env, const Args& args);
int MOVE(Env& env, const Args& args);
int FC(Env& env, const Args& args);
int DELTREE(Env& env, const Args& args);
int MEM(Env& env, const Args& args);

// MEM's table, line by line, for a host with this much memory and this much
// of it available (in K).
std::vector<std::string> memTable(uint64_t totalK, uint64_t availK);

}  // namespace crv::doscmd
