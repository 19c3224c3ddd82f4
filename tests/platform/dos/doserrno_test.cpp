/*
 * Checks, with tables walked in loops, how host errno values become DOS error codes or critical
 * error numbers, and which words an error report shows for a code. criticalOfErrno answers -1 for
 * an errno that is no device error, and dosCodeOfErrno gives the plain DOS code for it. The latter
 * takes the code for a missing name from its caller, since ENOENT alone does not tell whether a
 * file or a directory was sought.
 */
#include "platform/dos/doserrno.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos.h"

namespace crv {
namespace {

using namespace doserr;

TEST(DosErrno, HostErrorsAsTheCodesDosGives) {
  struct Case {
    int err;
    int code;  // with "file not found" as the meaning of a missing name
  } cases[] = {
      {ENOENT, kFileNotFound}, {ENOTDIR, kPathNotFound},    {ENAMETOOLONG, kPathNotFound},
      {ELOOP, kPathNotFound},  {EMFILE, kTooManyOpenFiles}, {ENFILE, kTooManyOpenFiles},
      {EBADF, kInvalidHandle}, {EXDEV, kNotSameDevice},     {EEXIST, kAccessDenied},
      {EACCES, kAccessDenied}, {EPERM, kAccessDenied},      {ENOTEMPTY, kAccessDenied},
      {EBUSY, kAccessDenied},  {ENOSPC, kDiskFull},         {EDQUOT, kDiskFull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(criticalOfErrno(c.err), -1) << std::strerror(c.err);
    EXPECT_EQ(dosCodeOfErrno(c.err, kFileNotFound), c.code) << std::strerror(c.err);
  }
  // A missing name means what the caller looked for: a path for a directory.
  EXPECT_EQ(dosCodeOfErrno(ENOENT, kPathNotFound), kPathNotFound);
  // ENOTDIR ignores the caller's meaning: part of the path is no directory, so it stays
  // kPathNotFound.
  EXPECT_EQ(dosCodeOfErrno(ENOTDIR, kFileNotFound), kPathNotFound);
}

TEST(DosErrno, DeviceErrorsAreCritical) {
  struct Case {
    int err;
    int number;
  } cases[] = {
      {EROFS, critical::kWriteProtect}, {ENOMEDIUM, critical::kNotReady},
      {ENXIO, critical::kNotReady},     {ENODEV, critical::kNotReady},
      {EIO, critical::kGeneralFailure},
  };
  for (const Case& c : cases) EXPECT_EQ(criticalOfErrno(c.err), c.number) << std::strerror(c.err);
}

// Codes may share their words: four of them read "Permission denied", so the text cannot be turned
// back into a code.
TEST(DosErrno, TheWordsOfTheErrorReport) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {kFileNotFound, "File not found"},
      {kPathNotFound, "Path not found"},
      {kInvalidDrive, "Path not found"},
      {kTooManyOpenFiles, "Too many files"},
      {kAccessDenied, "Permission denied"},
      {kWriteProtect, "Permission denied"},
      {kSharingViolation, "Permission denied"},
      {kLockViolation, "Permission denied"},
      {kDriveNotReady, "Disk not ready"},
      {kGeneralFailure, "Device I/O error"},
      {kDiskFull, "Disk full"},
      {kFileExists, "File already exists"},
      {kInvalidHandle, "Path/File access error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(dosErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace crv
