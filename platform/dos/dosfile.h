// A DOS file handle owned by one scope. The routines still make the DOS
// calls themselves; this only guarantees the close, through Dos::close, on
// every way out of the scope, a restart unwinding through it included. A
// temporary file (createTemp) that is not finished is discarded instead.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/dos/dos.h"

namespace crv {

class DosFile {
 public:
  explicit DosFile(Dos& dos) : dos_(&dos) {}
  ~DosFile() { close(); }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& o) noexcept
      : dos_(o.dos_), handle_(std::exchange(o.handle_, kNone)), temp_(o.temp_) {}
  DosFile& operator=(DosFile&& o) noexcept {
    if (this != &o) {
      close();
      dos_ = o.dos_;
      handle_ = std::exchange(o.handle_, kNone);
      temp_ = o.temp_;
    }
    return *this;
  }

  // The DOS services that give a handle; a handle held before is closed
  // first. The result is the service's.
  int open(const std::string& path, uint8_t mode) {
    return take([&](int& h) { return dos_->open(path, mode, h); });
  }
  int create(const std::string& path, uint8_t attrs) {
    return take([&](int& h) { return dos_->create(path, attrs, h); });
  }
  int createNew(const std::string& path, uint8_t attrs) {
    return take([&](int& h) { return dos_->createNew(path, attrs, h); });
  }
  int createTemp(const std::string& beside, const char* stem = "CRVCP") {
    int rc = take([&](int& h) { return dos_->createTemp(beside, h, stem); });
    temp_ = rc == doserr::kOk;
    return rc;
  }
  // A temporary file put in target's place (Dos::finishTemp, which closes it).
  int finishTemp(const std::string& target, const std::string& hostName = {},
                 const Pin* expect = nullptr, bool durable = false) {
    temp_ = false;
    return dos_->finishTemp(release(), target, hostName, expect, durable);
  }

  bool isOpen() const { return handle_ != kNone; }
  int handle() const { return handle_; }
  Dos& dos() const { return *dos_; }

  // Close now, for the close's result (a write-behind that met a full
  // disk reports here); kOk when nothing is open. An unfinished temporary
  // file is discarded.
  int close() {
    if (handle_ == kNone) return doserr::kOk;
    if (std::exchange(temp_, false)) {
      dos_->discardTemp(std::exchange(handle_, kNone));
      return doserr::kOk;
    }
    return dos_->close(std::exchange(handle_, kNone));
  }
  // Give the handle up without closing it.
  int release() {
    temp_ = false;
    return std::exchange(handle_, kNone);
  }

 private:
  static constexpr int kNone = -1;
  template <typename Service>
  int take(Service service) {
    close();
    int h = 0;
    int rc = service(h);
    if (rc == doserr::kOk) handle_ = h;
    return rc;
  }

  Dos* dos_;
  int handle_ = kNone;
  bool temp_ = false;
};

}  // namespace crv
