// Fuzz target for the hand-over screen file a program inherits from the one
// that started it.
//
// The input is tried as it is, and, since a checksum keeps almost any
// random file out, once more with the tag, the row count and the checksum
// made right (the first byte picks the rows, and whether the sizes are left
// as the input gives them), so that the fields behind the checksum are
// reached. Checked:
//   - a file that is read is exactly the one its contents encode: nothing
//     else is taken, and nothing read is lost;
//   - a screen read puts the cursor and the pointer on it;
//   - a machine of its rows starts from it and then shows exactly that
//     screen, cursor and pointer; one of other rows refuses it unchanged;
//   - the same file inherited through the descriptor in CORVELLE_SCREEN_FD
//     reads the same, and the variable is gone afterwards.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/sandbox.h"
#include "platform/host/handover.h"

namespace {

using crv::fuzz::fault;

constexpr size_t kHeader = 16;

bool same(const crv::ScreenHandover& a, const crv::ScreenHandover& b) {
  return a.rows == b.rows && a.cells == b.cells && a.cursorRow == b.cursorRow &&
         a.cursorCol == b.cursorCol && a.cursorVisible == b.cursorVisible &&
         a.mouseRow == b.mouseRow && a.mouseCol == b.mouseCol;
}

void checkRead(const std::string& bytes) {
  const auto h = crv::decodeHandover(bytes);
  if (!h) return;
  if (crv::encodeHandover(*h) != bytes) fault("a hand-over read is not the file it came from");
  if (h->cells.size() != static_cast<size_t>(h->rows) * crv::Screen::kCols) fault("cells");
  if (h->cursorRow < 1 || h->cursorRow > h->rows || h->cursorCol < 1 || h->cursorCol > 80 ||
      h->mouseRow < 1 || h->mouseRow > h->rows || h->mouseCol < 1 || h->mouseCol > 80)
    fault("cursor or pointer off the screen");

  for (int rows : {25, 43, 50}) {
    crv::ManualClock clock;
    crv::HeadlessBackend backend(clock);
    crv::Machine m(backend, clock, rows);
    const crv::ScreenHandover before = crv::captureScreen(m);
    const bool taken = crv::adoptHandover(m, *h);
    if (taken != (rows == h->rows)) fault("adopted a screen of other rows, or refused its own");
    if (!same(crv::captureScreen(m), taken ? *h : before))
      fault("the machine shows another screen");
  }

  // Inherited as a program gets it.
  const int fd = ::memfd_create("corvelle-screen", MFD_CLOEXEC);
  if (fd < 0) return;
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fault("write");
  ::setenv(crv::kHandoverVariable, std::to_string(fd).c_str(), 1);
  const auto inherited = crv::takeHandover();
  if (std::getenv(crv::kHandoverVariable)) fault("variable left in the environment");
  if (!inherited || !same(*inherited, *h)) fault("the inherited file reads differently");
  if (::fcntl(fd, F_GETFD) != -1) {
    ::close(fd);
    fault("the inherited descriptor was left open");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  checkRead(raw);
  if (size == 0) return 0;

  const int rows = (data[0] % 3 == 0) ? 25 : (data[0] % 3 == 1) ? 43 : 50;
  std::string bytes = "CRVSCRN\x01" + raw.substr(1);
  bytes.resize(kHeader + static_cast<size_t>(rows) * 80 * 2, '\0');
  if (!(data[0] & 0x80)) {
    bytes[8] = static_cast<char>(rows);
    bytes[9] = 80;
  }
  const uint32_t crc = static_cast<uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
  checkRead(bytes);
  return 0;
}
