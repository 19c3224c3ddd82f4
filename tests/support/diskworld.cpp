/*
 * Builds a throwaway set of DOS drives out of host directories under one temporary directory, and
 * drives a utility's prompts against it. The constructor lays out the directories and the drive
 * list, which env() hands to the programs under test and dos() parses for reading in the test's
 * own process. Diskettes are swapped by renaming whole directories between a drive and the shelf.
 * snapshot() and treeDiff() compare drive contents before and after, while answerPrompts() plays
 * the user through the emulated screen.
 */
#include "tests/support/diskworld.h"

#include <clamav.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "dosprogs/utilities/dostree.h"
#include "platform/host/settings.h"

namespace crv::test {

namespace fs = std::filesystem;

DiskWorld::DiskWorld(const std::string& extraDrives) {
  std::string tmpl = (fs::temp_directory_path() / "crv-disk-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
  base_ = tmpl;
  for (const char* d : {"c", "d", "a", "b", "shelf", "state", "xdg"})
    fs::create_directories(base_ / d);
  put('C', "CRV.CFG", "C\r\n");
  drives_ = "C=" + root('C').string() + ";D=" + root('D').string() + ";A=" + root('A').string() +
            ":floppy;B=" + root('B').string() + ":floppy";
  if (!extraDrives.empty()) drives_ += ";" + extraDrives;
}

// The drive layer goes before the directories it works on. The error code keeps a failed removal
// from throwing out of the destructor.
DiskWorld::~DiskWorld() {
  dos_.reset();
  std::error_code ec;
  fs::remove_all(base_, ec);
}

fs::path DiskWorld::root(char letter) const {
  return base_ / std::string(1, static_cast<char>(std::tolower(letter)));
}

std::vector<std::string> DiskWorld::env() const {
  return {"CORVELLE_DRIVES=" + drives_, "CORVELLE_STATE=" + (base_ / "state").string(),
          "XDG_DATA_HOME=" + (base_ / "xdg").string(), "TZ=UTC"};
}

PtyProgram::Options DiskWorld::options(std::vector<std::string> args) const {
  PtyProgram::Options o;
  o.args = std::move(args);
  o.env = env();
  return o;
}

void DiskWorld::put(char letter, const std::string& rel, const std::string& content) const {
  const fs::path p = root(letter) / rel;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

std::string DiskWorld::get(char letter, const std::string& rel) const {
  std::ifstream in(root(letter) / rel, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The old slot must go first, since a directory cannot be renamed onto one that is not empty.
// Renaming keeps the files' own stamps, and the drive then gets a new empty directory.
void DiskWorld::shelve(int n, char letter) const {
  const fs::path slot = base_ / "shelf" / std::to_string(n);
  fs::remove_all(slot);
  fs::rename(root(letter), slot);
  fs::create_directories(root(letter));
}

void DiskWorld::load(int n, char letter) const {
  // The diskette itself goes in, with its stamps and attributes; the shelf
  // keeps a copy of its files for the next time it is asked for.
  const fs::path slot = base_ / "shelf" / std::to_string(n);
  // The drive is emptied before the rename, so asking for a number that is not on the shelf throws
  // and leaves the drive without its directory.
  fs::remove_all(root(letter));
  fs::rename(slot, root(letter));
  // Copied files get new modification times, so a second load of the same number brings back the
  // contents but not the original stamps.
  fs::copy(root(letter), slot, fs::copy_options::recursive);
}

bool DiskWorld::shelved(int n) const {
  return fs::exists(base_ / "shelf" / std::to_string(n));
}

fs::path DiskWorld::signatureDatabase(const std::string& sample, const std::string& name) const {
  unsigned char md5[16];
  unsigned int len = sizeof md5;
  if (!cl_hash_data("md5", sample.data(), sample.size(), md5, &len))
    throw std::runtime_error("no MD5 from the virus engine");
  char hex[33];
  // Each call writes two digits and a NUL that the next call overwrites; the last one starts at 30
  // and puts its NUL at 32, the end of the buffer.
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", md5[i]);
  const fs::path db = base_ / "db";
  fs::create_directories(db);
  // ClamAV's MD5 hash signature form: hash, size, name.
  std::ofstream(db / "test.hdb") << hex << ":" << sample.size() << ":" << name << "\n";
  return db;
}

// Each call replaces the previous object, so a reference from an earlier call is dangling
// afterwards.
Dos& DiskWorld::dos() {
  std::vector<Drive> d;
  parseDriveList(drives_, d);
  dos_ = std::make_unique<Dos>(d, 2);
  return *dos_;
}

Tree snapshot(Dos& dos, char letter) {
  Tree t;
  dos.dropCaches();
  walkDosTree(dos, std::string(1, letter) + ":\\", attr::kHidden | attr::kSystem | attr::kDirectory,
              true, [&](DosEntry& e) {
                TreeEntry te;
                te.dir = e.dir();
                te.attrs = e.attrs;
                Resolved r;
                dos.resolve(e.path, r);
                struct stat st {};
                ::stat(r.host.c_str(), &st);
                // Directories get time 0, so they compare by presence and attributes alone.
                te.mtime = te.dir ? 0 : st.st_mtime;
                if (!te.dir) {
                  std::ifstream in(r.host, std::ios::binary);
                  std::ostringstream s;
                  s << in.rdbuf();
                  te.data = s.str();
                }
                t[hostRelative(dos, e.path)] = te;
                return true;
              });
  return t;
}

std::string treeDiff(const Tree& want, const Tree& got) {
  std::string out;
  for (const auto& [name, w] : want) {
    auto g = got.find(name);
    if (g == got.end()) {
      out += "missing " + name + "\n";
    } else if (!(g->second == w)) {
      // Pairs read wanted/got. Files of equal size but different content are still listed, with
      // the same size on both sides.
      out += "differs " + name + ": attrs " + std::to_string(w.attrs) + "/" +
             std::to_string(g->second.attrs) + " mtime " + std::to_string(w.mtime) + "/" +
             std::to_string(g->second.mtime) + " size " + std::to_string(w.data.size()) + "/" +
             std::to_string(g->second.data.size()) + "\n";
    }
  }
  for (const auto& [name, g] : got)
    if (!want.count(name)) out += "extra " + name + "\n";
  return out;
}

int answerPrompts(PtyProgram& p, const std::function<std::string(const std::string&)>& answer,
                  int timeoutMs, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // An end by signal gives -1, the same as a time-out.
    if (auto st = p.exitStatus(0)) return WIFEXITED(*st) ? WEXITSTATUS(*st) : -1;
    if (done && done()) return 0;
    if (std::chrono::steady_clock::now() > deadline) return -1;
    bool waiting = false;
    p.waitFor(
        [&] {
          // The prompt ends just before the cursor, or one blank before.
          std::string row = p.text(p.screen().cursorRow()).substr(0, p.screen().cursorCol() - 1);
          if (row.ends_with(" ")) row.pop_back();
          waiting = row.ends_with(". . .") || row.ends_with("?");
          return waiting || p.exitStatus(0).has_value() || (done && done());
        },
        500);
    // No prompt within this 500 ms slice: go round again to check for exit, done and the deadline.
    if (!waiting) continue;
    p.drain(20);  // nothing more comes while it waits
    const std::string keys = answer(p.dump());
    if (keys.empty()) return -1;
    // Counted before sending, because send() may itself read output when the terminal's buffer is
    // full.
    const uint64_t before = p.bytesRead();
    p.send(keys);
    // The answer is taken when the program writes again (it ends the
    // prompt's line at least).
    p.waitFor([&] { return p.bytesRead() != before || p.exitStatus(0).has_value(); });
  }
}

int askedDiskette(const std::string& screen) {
  static const std::regex re("Insert (backup|last backup) diskette ([0-9]+) in drive");
  int n = 0;
  // Later matches overwrite earlier ones, so a screen asking for 01 and then 02 gives 2.
  for (auto it = std::sregex_iterator(screen.begin(), screen.end(), re);
       it != std::sregex_iterator(); ++it)
    n = std::stoi((*it)[2]);
  return n;
}

}  // namespace crv::test
