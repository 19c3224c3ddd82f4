/*
 * Measures the processor, the memory and a drive by doing real work against a steady clock. The
 * first two repeat a fixed piece of work until the time asked for has passed, then divide by the
 * time really taken. The disk measurement instead moves a fixed number of bytes through the DOS
 * file calls, timing writing and reading separately.
 */
#include "companions/sysinfo/speed.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"

namespace crv {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A chain of dependent integer operations the compiler cannot fold away:
// six operations a round.
uint64_t integerRounds(uint64_t x, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    // Each step needs the result of the one before, so the rounds cannot run side by side. The
    // rotation below counts as one operation.
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    x ^= x >> 17;
    x += static_cast<uint64_t>(i);
    x = (x << 3) | (x >> 61);
  }
  return x;
}

}  // namespace

double measureInteger(int ms) {
  const int kRounds = 1 << 20;
  // Volatile, and fed into the next call, so the compiler must keep the work.
  volatile uint64_t sink = 0;
  uint64_t ops = 0;
  Clock::time_point start = Clock::now();
  do {
    sink = integerRounds(sink + 1, kRounds);
    ops += 6ull * kRounds;
  } while (seconds(start) * 1000 < ms);
  // The clock is read only between passes, so the run goes somewhat beyond ms; dividing by the
  // real time keeps the rate right.
  return static_cast<double>(ops) / seconds(start);
}

double measureMemory(int ms) {
  const size_t kBlock = 64u << 20;  // beyond the caches, so memory is measured
  // Both blocks are filled here, before the clock starts, so their first use is not timed.
  std::vector<char> a(kBlock, 1), b(kBlock);
  uint64_t bytes = 0;
  Clock::time_point start = Clock::now();
  do {
    std::memcpy(b.data(), a.data(), kBlock);
    // Uses a byte of the copy and changes the source, giving the next copy something new to do.
    a[bytes % kBlock] = b[(bytes + 7) % kBlock];
    bytes += kBlock;
  } while (seconds(start) * 1000 < ms);
  return static_cast<double>(bytes) / seconds(start);
}

bool measureDisk(Dos& dos, const std::string& dir, size_t bytes, DiskSpeed& out,
                 std::string& error) {
  std::string path = dir;
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
  path += "CRVSPEED.TMP";
  DosFile file(dos);
  int rc = file.createNew(path, 0);
  if (rc != doserr::kOk) {
    // Leaves before the remove() below, so a file that could not be created here is not deleted.
    error = dosErrorText(rc);
    return false;
  }
  const size_t kBlock = 64 * 1024;
  std::vector<char> block(kBlock, 'x');
  Clock::time_point start = Clock::now();
  for (size_t done = 0; rc == doserr::kOk && done < bytes; done += kBlock) {
    size_t n = 0, want = std::min(kBlock, bytes - done);
    rc = dos.write(file.handle(), block.data(), want, n);
    // A short write without an error code means that the drive is full.
    if (rc == doserr::kOk && n < want) rc = doserr::kDiskFull;
  }
  // The commit lies inside the timed part, so the figure includes getting the data to the disk.
  if (rc == doserr::kOk) rc = dos.commit(file.handle());
  double writeTime = seconds(start);
  int closeRc = file.close();
  if (rc == doserr::kOk) rc = closeRc;
  if (rc == doserr::kOk) rc = file.open(path, openmode::kRead);
  if (rc == doserr::kOk) {
    start = Clock::now();
    size_t got = 0, total = 0;
    do {
      rc = dos.read(file.handle(), block.data(), kBlock, got);
      total += got;
    } while (rc == doserr::kOk && got > 0);
    double readTime = seconds(start);
    file.close();
    // Reading back fewer or more bytes than were written counts as a failure even without a DOS
    // error.
    if (rc == doserr::kOk && total != bytes) rc = doserr::kGeneralFailure;
    out.readBytesPerSec = static_cast<double>(total) / readTime;
  }
  out.writeBytesPerSec = static_cast<double>(bytes) / writeTime;
  // Reached after failures too, once the file has been created; rc keeps the first error for the
  // caller.
  dos.remove(path);
  if (rc != doserr::kOk) error = dosErrorText(rc);
  return rc == doserr::kOk;
}

}  // namespace crv
