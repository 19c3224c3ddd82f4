// The guard every recursive walk of a drive's tree keeps against loops.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"

namespace crv {

// The directories a tree walk is inside, from where it began down to where
// it is now, known by the host's device and inode. Drives follow symbolic
// links, so a link (or a chain of links, or a bind mount) that leads back to
// one of them would take a walk round and round until the path grew too
// long, copying or listing the same files at every round. Only a directory
// the walk is already inside is refused: two links to one directory side
// by side are both walked, as they are two places in the tree.
//
// Nor does a walk leave its drive: a directory reached through a symbolic
// link that leads out of the drive (a link to /usr in a home directory, the
// programs linked into C:) is refused as well; the walk takes it as the
// link it is.
class WalkPath {
 public:
  // A directory entered for as long as the Step lives; false when the walk
  // is inside it already. One that cannot be looked at is entered (the
  // walker meets the failure in its own way), but cannot be recognised.
  class Step {
   public:
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    ~Step() {
      if (held_) path_->ids_.pop_back();
    }
    explicit operator bool() const { return entered_; }
    // Refused as a link out of the drive rather than as a loop.
    bool outside() const { return outside_; }

   private:
    friend class WalkPath;
    Step(WalkPath* path, bool entered, bool held, bool outside = false)
        : path_(path), entered_(entered), held_(held), outside_(outside) {}
    WalkPath* path_;
    bool entered_, held_, outside_;
  };

  // Into the directory at a host path, or at a DOS path (resolved first,
  // and refused when it is a link out of its drive).
  [[nodiscard]] Step enter(const std::string& hostDir);
  [[nodiscard]] Step enter(Dos& dos, const std::string& dosDir);

 private:
  std::vector<std::pair<uint64_t, uint64_t>> ids_;  // device, inode; the top first
};

}  // namespace crv
