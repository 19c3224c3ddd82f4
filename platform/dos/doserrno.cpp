/*
 * Sorts a host error into a critical medium error or an ordinary DOS code, and words DOS codes for
 * messages. The critical map has to be asked first: the ordinary one has no case for EROFS, EIO or
 * a missing medium and would turn them into kAccessDenied.
 */
#include "platform/dos/doserrno.h"

#include <cerrno>

#include "platform/dos/dos.h"

namespace crv {

using namespace doserr;

int criticalOfErrno(int err) {
  switch (err) {
    case EROFS:
      return critical::kWriteProtect;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return critical::kNotReady;
    case EIO:
      return critical::kGeneralFailure;
    default:
      return -1;
  }
}

int dosCodeOfErrno(int err, int missing) {
  switch (err) {
    case ENOENT:
      return missing;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case EXDEV:
      return kNotSameDevice;
    // A caller that must tell an existing name apart tests errno itself, as copyNew does to return
    // kFileExists.
    case EEXIST:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return kAccessDenied;
  }
}

const char* dosErrorText(int code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
    case kInvalidDrive:
      return "Path not found";
    case kTooManyOpenFiles:
      return "Too many files";
    case kAccessDenied:
    case kWriteProtect:
    case kSharingViolation:
    case kLockViolation:
      return "Permission denied";
    case kDriveNotReady:
      return "Disk not ready";
    case kGeneralFailure:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kFileExists:
      return "File already exists";
    // kInvalidHandle and kNotSameDevice, which the errno map can return, end up here.
    default:
      return "Path/File access error";
  }
}

}  // namespace crv
