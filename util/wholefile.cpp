#include "util/wholefile.h"

#include "platform/dos/dos.h"
#include "platform/dos/hostfs.h"

namespace crv {

bool readWholeFile(Dos& dos, const std::string& path, std::string& bytes, std::string& error) {
  int h = -1;
  int rc = dos.open(path, openmode::kRead | openmode::kDenyWrite, h);
  if (rc != doserr::kOk) {
    error = dosErrorText(rc);
    return false;
  }
  std::string data;
  char buf[64 * 1024];
  size_t got = 0;
  do {
    rc = dos.read(h, buf, sizeof buf, got);
    data.append(buf, got);
  } while (rc == doserr::kOk && got > 0);
  dos.close(h);
  if (rc != doserr::kOk) {
    error = dosErrorText(rc);
    return false;
  }
  bytes = std::move(data);
  return true;
}

bool saveWholeFile(Dos& dos, const std::string& path, const std::string& bytes,
                   std::string& error) {
  Resolved target;
  int rc = dos.resolve(path, target);
  if (rc == doserr::kOk && (target.isDir || !target.device.empty())) rc = doserr::kAccessDenied;
  uint8_t attrs = 0;
  if (rc == doserr::kOk && target.exists) rc = dos.getAttributes(path, attrs);
  if (rc == doserr::kOk && (attrs & attr::kReadOnly)) rc = doserr::kAccessDenied;
  if (rc != doserr::kOk) {
    error = dosErrorText(rc);
    return false;
  }
  // The new text goes into a file of its own beside the old one first, and
  // takes the old one's place in one rename once it is on the disk.
  int h = -1;
  rc = dos.createTemp(path, h);
  if (rc == doserr::kOk) {
    size_t done = 0;
    rc = dos.write(h, bytes.data(), bytes.size(), done);
    if (rc == doserr::kOk && done < bytes.size()) rc = doserr::kDiskFull;
    if (rc == doserr::kOk)
      rc = dos.finishTemp(h, path, {}, nullptr, true);
    else
      dos.discardTemp(h);
  }
  // The old file's hidden and system bits stay with the new text.
  if (rc == doserr::kOk && target.exists && (attrs & (attr::kHidden | attr::kSystem)))
    dos.setAttributes(path, static_cast<uint8_t>(attrs | attr::kArchive));
  if (rc != doserr::kOk) {
    error = dosErrorText(rc);
    return false;
  }
  return true;
}

FileVersion fileVersion(Dos& dos, const std::string& path) {
  FileVersion v;
  if (dos.pin(path, v.entry) != doserr::kOk) return v;
  // The host entry is looked at itself as well: a file made behind the
  // drive's cached listing is there even when the listing has not seen it.
  HostStat st;
  if (!v.entry.host.empty() && hostTarget(v.entry.host, st)) {
    v.present = true;
    v.size = st.size;
    v.modifiedNs = st.mtimeNs;
  }
  return v;
}

bool sameVersion(const FileVersion& a, const FileVersion& b) {
  return sameEntry(a.entry, b.entry) && a.present == b.present && a.size == b.size &&
         a.modifiedNs == b.modifiedNs;
}

}  // namespace crv
