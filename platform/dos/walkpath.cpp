/*
 * Pushes a directory's device and inode on a stack that the Step pops when destroyed, so Steps
 * must end in reverse order.
 */
#include "platform/dos/walkpath.h"

#include <algorithm>

#include "platform/dos/hostfs.h"

namespace crv {

WalkPath::Step WalkPath::enter(const std::string& hostDir) {
  HostStat st;
  // Entered but not held: no id was pushed, so the Step must not pop one.
  if (!hostTarget(hostDir, st)) return Step(this, true, false);
  const std::pair<uint64_t, uint64_t> id{st.device, st.inode};
  if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return Step(this, false, false);
  ids_.push_back(id);
  return Step(this, true, true);
}

WalkPath::Step WalkPath::enter(Dos& dos, const std::string& dosDir) {
  Resolved r;
  if (dos.resolve(dosDir, r) != doserr::kOk || !r.exists) return Step(this, true, false);
  if (dos.leadsOut(r.drive, r.host)) return Step(this, false, false, true);
  return enter(r.host);
}

}  // namespace crv
