/*
 * Wraps GIO's trash call and turns its GError into a plain string.
 */
#include "platform/trash/trash.h"

#include <gio/gio.h>

namespace crv {

bool moveToTrash(const std::string& hostPath, std::string* error) {
  GFile* file = g_file_new_for_path(hostPath.c_str());
  GError* err = nullptr;
  const bool ok = g_file_trash(file, nullptr, &err);
  if (!ok && error) *error = err ? err->message : "cannot move to the trash";
  // The GError is ours to free, even when error is null.
  if (err) g_error_free(err);
  g_object_unref(file);
  return ok;
}

}  // namespace crv
