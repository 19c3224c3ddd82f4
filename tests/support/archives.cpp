/*
 * Builds an archive file from a list of items in one pass: choose format and filter, apply options
 * and passphrase, open the file, then write a header and any data for each item. One flag carries
 * success through all the steps, and the first failure stops further items while the cleanup still
 * runs. A libarchive warning counts as failure too, since only ARCHIVE_OK is accepted.
 */
#include "tests/support/archives.h"

#include <archive.h>
#include <archive_entry.h>

namespace crv::test {

bool writeArchive(const std::filesystem::path& path, const std::string& format,
                  const std::vector<Item>& items, const char* options, const char* passphrase) {
  archive* a = archive_write_new();
  if (format == "zip") {
    archive_write_set_format_zip(a);
  } else if (format == "7z") {
    archive_write_set_format_7zip(a);
  } else if (format == "cpio") {
    archive_write_set_format_cpio_newc(a);
  } else {
    // Any format name not matched above ends up here, and without a filter the result is a plain
    // uncompressed tar.
    archive_write_set_format_pax_restricted(a);
    if (format == "tar.gz") archive_write_add_filter_gzip(a);
    if (format == "tar.xz") archive_write_add_filter_xz(a);
  }
  bool ok = true;
  if (options) ok = archive_write_set_options(a, options) == ARCHIVE_OK;
  if (passphrase) ok = ok && archive_write_set_passphrase(a, passphrase) == ARCHIVE_OK;
  ok = ok && archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
  for (const Item& it : items) {
    if (!ok) break;
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, it.name.c_str());
    // A fixed time keeps the entries independent of when the test runs.
    archive_entry_set_mtime(e, 700000000, 0);
    switch (it.kind) {
      case Item::File:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(it.data.size()));
        break;
      case Item::Dir:
        archive_entry_set_size(e, 0);
        archive_entry_set_filetype(e, AE_IFDIR);
        archive_entry_set_perm(e, 0755);
        break;
      case Item::Symlink:
        archive_entry_set_size(e, 0);
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, it.target.c_str());
        break;
      case Item::Hardlink:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_hardlink(e, it.target.c_str());
        break;
    }
    ok = archive_write_header(a, e) == ARCHIVE_OK;
    if (ok && !it.data.empty())
      ok = archive_write_data(a, it.data.data(), it.data.size()) ==
           static_cast<la_ssize_t>(it.data.size());
    archive_entry_free(e);
  }
  // Close comes first in the expression so that it runs even after a failure; its own result
  // counts because closing writes out what is still pending.
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
}

}  // namespace crv::test
