// A world for the disk utilities: fixed drives C: and D:, floppy drives A:
// and B: of 1440K, a shelf of "diskettes" (what the user swaps in and out of
// A:), the desktop's trash and a state directory, in one temporary
// directory; and a way to answer a utility's prompts as a user would.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/support/pty_harness.h"

namespace crv::test {

class DiskWorld {
 public:
  // extraDrives: more CORVELLE_DRIVES entries ("E=/x:floppy:720K").
  explicit DiskWorld(const std::string& extraDrives = "");
  ~DiskWorld();
  DiskWorld(const DiskWorld&) = delete;
  DiskWorld& operator=(const DiskWorld&) = delete;

  std::filesystem::path root(char letter) const;  // a drive's host directory
  const std::filesystem::path& base() const { return base_; }
  std::string drives() const { return drives_; }
  // The environment for the programs: drives, state, trash, TZ=UTC.
  std::vector<std::string> env() const;
  PtyProgram::Options options(std::vector<std::string> args) const;

  void put(char letter, const std::string& rel, const std::string& content) const;
  std::string get(char letter, const std::string& rel) const;

  // The diskette in A: put on the shelf as number n (A: is empty after),
  // and diskette n put back into A: (whatever was in A: goes away; the
  // shelf keeps a copy).
  void shelve(int n, char letter = 'A') const;
  void load(int n, char letter = 'A') const;
  bool shelved(int n) const;

  // A virus signature database in base()/db holding one hash signature
  // that calls a file with exactly this content `name`; its directory.
  std::filesystem::path signatureDatabase(const std::string& sample, const std::string& name) const;

  // The drive layer over this world's drives, for reading attributes.
  Dos& dos();

 private:
  std::filesystem::path base_;
  std::string drives_;
  std::unique_ptr<Dos> dos_;
};

// What a tree holds, as DOS and the host see it, keyed by host path from
// the drive's root.
struct TreeEntry {
  bool dir = false;
  uint8_t attrs = 0;
  int64_t mtime = 0;
  std::string data;
  bool operator==(const TreeEntry&) const = default;
};
using Tree = std::map<std::string, TreeEntry>;
Tree snapshot(Dos& dos, char letter);
// The differences between two trees, one line each ("" when equal).
std::string treeDiff(const Tree& want, const Tree& got);

// Answer a utility's prompts until it ends: whenever it waits at a prompt
// (the cursor after ". . ." or "?", or one blank after), answer(screen text) gives the keys to
// send, or "" to stop answering (the input is then left alone). Returns the
// exit status (-1 on time-out or when answering stopped).
// With `done`, answering ends (returning 0) as soon as it holds: for a
// utility run by the shell, which does not end with it.
int answerPrompts(PtyProgram& p, const std::function<std::string(const std::string&)>& answer,
                  int timeoutMs = 30000, const std::function<bool()>& done = nullptr);

// The number of the last "Insert ... diskette NN" on the screen, 0 if none.
int askedDiskette(const std::string& screen);

}  // namespace crv::test
