#include "platform/dos/wholefile.h"

#include <algorithm>
#include <vector>

#include "platform/dos/dosfile.h"
#include "platform/dos/hostfs.h"

namespace crv {

int readWholeFile(Dos& dos, const std::string& path, std::string& bytes, uint8_t mode,
                  size_t most) {
  DosFile file(dos);
  int rc = file.open(path, mode);
  if (rc != doserr::kOk) return rc;
  std::string data;
  std::vector<char> buf(64 * 1024);
  size_t got = 0;
  while (data.size() < most &&
         (rc = dos.read(file.handle(), buf.data(), std::min(buf.size(), most - data.size()),
                        got)) == doserr::kOk &&
         got > 0)
    data.append(buf.data(), got);
  if (rc != doserr::kOk) return rc;
  bytes = std::move(data);
  return doserr::kOk;
}

int saveWholeFile(Dos& dos, const std::string& path, const std::string& bytes) {
  Resolved target;
  int rc = dos.resolve(path, target);
  if (rc == doserr::kOk && (target.isDir || !target.device.empty())) rc = doserr::kAccessDenied;
  uint8_t attrs = 0;
  if (rc == doserr::kOk && target.exists) rc = dos.getAttributes(path, attrs);
  if (rc == doserr::kOk && (attrs & attr::kReadOnly)) rc = doserr::kAccessDenied;
  if (rc != doserr::kOk) return rc;
  // The new text goes into a file of its own beside the old one first, and
  // takes the old one's place in one rename once it is on the disk.
  DosFile temp(dos);
  rc = temp.createTemp(path);
  if (rc == doserr::kOk) {
    size_t done = 0;
    rc = dos.write(temp.handle(), bytes.data(), bytes.size(), done);
    if (rc == doserr::kOk && done < bytes.size()) rc = doserr::kDiskFull;
    if (rc == doserr::kOk) rc = temp.finishTemp(path, {}, nullptr, true);
  }
  if (rc != doserr::kOk) return rc;
  // The old file's hidden and system bits stay with the new text.
  if (target.exists && (attrs & (attr::kHidden | attr::kSystem)))
    dos.setAttributes(path, static_cast<uint8_t>(attrs | attr::kArchive));
  return doserr::kOk;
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
