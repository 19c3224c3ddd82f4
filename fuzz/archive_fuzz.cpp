// Fuzz target for what the Archive Viewer does with the names an archive
// holds. The input's lines are the entries of a tar archive, written for
// the viewer to open: a kind ("f" file, "d" directory, "l" symbolic link,
// "h" hard link), the name, and after a tab the link's target or the
// file's data. Names and targets are any bytes: "..", absolute names,
// links out and links through links.
//
// Checked, for a listing that reads:
//   - the extraction refuses every entry unsafeReason finds unsafe, and
//     counts none twice;
//   - extracted into a directory holding a link that leads out of it,
//     nothing outside the directory changes;
//   - extracted into an empty directory, nothing outside it changes, every
//     link made there leads to a place inside it, and no temporary file is
//     left behind.
#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "companions/archive/arcread.h"
#include "fuzz/sandbox.h"

namespace {

namespace fs = std::filesystem;
using crv::fuzz::fault;

// The tar archive the input's lines describe.
std::string tarOf(std::string_view text) {
  std::vector<char> buf(1 << 20);
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  archive_write_set_bytes_in_last_block(a, 1);
  if (archive_write_open_memory(a, buf.data(), buf.size(), &used) != ARCHIVE_OK) fault("tar");
  size_t b = 0;
  int n = 0;
  while (b < text.size() && n++ < 32) {
    size_t e = text.find('\n', b);
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = text.substr(b, e - b);
    b = e + 1;
    if (line.size() < 2) continue;
    const char kind = line[0];
    line.remove_prefix(1);
    const size_t tab = line.find('\t');
    const std::string name(line.substr(0, tab));
    const std::string rest(tab == std::string_view::npos ? std::string_view()
                                                         : line.substr(tab + 1));
    archive_entry* en = archive_entry_new();
    archive_entry_copy_pathname(en, name.c_str());
    archive_entry_set_mtime(en, 697199400, 0);
    archive_entry_set_perm(en, kind == 'd' ? 0755 : 0644);
    if (kind == 'd') {
      archive_entry_set_filetype(en, AE_IFDIR);
    } else if (kind == 'l') {
      archive_entry_set_filetype(en, AE_IFLNK);
      archive_entry_copy_symlink(en, rest.c_str());
    } else if (kind == 'h') {
      archive_entry_set_filetype(en, AE_IFREG);
      archive_entry_copy_hardlink(en, rest.c_str());
    } else {
      archive_entry_set_filetype(en, AE_IFREG);
      archive_entry_set_size(en, static_cast<la_int64_t>(rest.size()));
    }
    if (archive_write_header(a, en) >= ARCHIVE_WARN && kind != 'd' && kind != 'l' && kind != 'h')
      archive_write_data(a, rest.data(), rest.size());
    archive_entry_free(en);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buf.data(), used);
}

bool under(const fs::path& p, const fs::path& dir) {
  auto [d, x] = std::mismatch(dir.begin(), dir.end(), p.begin(), p.end());
  return d == dir.end();
}

// Extract everything into dest; what lies outside dest must not change.
crv::ExtractReport extractInto(const std::string& file, const crv::fuzz::TempDir& tmp,
                               const fs::path& dest) {
  auto before = crv::fuzz::snapshot(tmp.path);
  const crv::ExtractReport rep = crv::extractArchive(
      file, {}, dest.string(), [](const std::string&) { return crv::Overwrite::Yes; },
      [](size_t, size_t) { return true; });
  auto after = crv::fuzz::snapshot(tmp.path);
  const std::string inside = dest.lexically_relative(tmp.path).string();
  for (auto* m : {&before, &after})
    for (auto it = m->begin(); it != m->end();)
      it = it->first == inside || it->first.compare(0, inside.size() + 1, inside + "/") == 0
               ? m->erase(it)
               : std::next(it);
  if (before != after) {
    std::string what;
    for (const auto& [name, kind] : after)
      if (before.count(name) == 0 || before.at(name) != kind)
        what += "\n  " + name + ": " + (before.count(name) ? before.at(name) : "-") + " -> " + kind;
    for (const auto& [name, kind] : before)
      if (after.count(name) == 0) what += "\n  " + name + " (gone)";
    fault("extraction changed something outside its directory:" + what);
  }
  return rep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  crv::fuzz::TempDir tmp;
  const std::string file = tmp.path + "/IN.TAR";
  crv::fuzz::putFile(file, tarOf(text));
  crv::fuzz::putFile(tmp.path + "/outside/KEEP.TXT", "not the archive's");

  crv::ArchiveListing list;
  std::string error;
  if (!crv::listArchive(file, list, error)) return 0;

  // A directory that holds a link out already.
  const fs::path trap = fs::path(tmp.path) / "trap";
  fs::create_directories(trap);
  std::error_code ec;
  fs::create_directory_symlink("../outside", trap / "LINK", ec);
  const crv::ExtractReport one = extractInto(file, tmp, trap);
  // An entry is counted once at most (the directory itself, "./", and a
  // directory already there are passed over), and every unsafe one is
  // refused.
  size_t unsafe = 0;
  for (const crv::ArchiveEntry& e : list.entries) unsafe += !crv::unsafeReason(e).empty();
  if (one.extracted + one.refused + one.skipped + one.failed > list.entries.size())
    fault("entries counted twice");
  if (one.refused < unsafe) fault("an unsafe entry not refused");

  const fs::path dest = fs::path(tmp.path) / "dest";
  fs::create_directories(dest);
  extractInto(file, tmp, dest);
  const fs::path real = fs::canonical(dest);
  std::set<std::string> stored;
  for (const crv::ArchiveEntry& e : list.entries)
    for (const fs::path& part : fs::path(e.path)) stored.insert(part.string());
  for (auto it = fs::recursive_directory_iterator(dest, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The extraction's temporaries are ".NAME.part", ".NAME.part1", ...
    const size_t part = name.rfind(".part");
    if (name[0] == '.' && part != std::string::npos && part > 0 &&
        name.find_first_not_of("0123456789", part + 5) == std::string::npos && !stored.count(name))
      fault("temporary left: " + it->path().string());
    if (!it->is_symlink()) continue;
    const fs::path to =
        fs::weakly_canonical(it->path().parent_path() / fs::read_symlink(it->path()), ec);
    if (!ec && !under(to, real)) fault("a link made that leads out: " + it->path().string());
  }
  return 0;
}
