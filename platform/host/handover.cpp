#include "platform/host/handover.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/dos/unique_fd.h"
#include "platform/pc/le.h"
#include "platform/pc/machine.h"

namespace crv {

namespace {

// The tag ends in the layout's version: a program of another build that
// laid it out otherwise reads nothing from it.
constexpr char kTag[8] = {'C', 'R', 'V', 'S', 'C', 'R', 'N', 1};
// Tag, rows, columns, cursor row, column and visibility, pointer row and column, one spare.
constexpr size_t kHeader = 16;
constexpr size_t kCrc = 4;
// The memory file's name, which /proc shows: how a descriptor is known to be
// one of our hand-overs before anything is read from it or it is closed.
constexpr const char* kFileName = "corvelle-screen";

bool textMode(int rows) {
  return rows == 25 || rows == 43 || rows == 50;
}

size_t sizeFor(int rows) {
  return kHeader + static_cast<size_t>(rows) * Screen::kCols * 2 + kCrc;
}

uint32_t crcOf(std::string_view bytes) {
  return static_cast<uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

uint8_t byteAt(std::string_view s, size_t at) {
  return static_cast<uint8_t>(s[at]);
}

// Whether the descriptor is one of our hand-over files: a memory file by our
// name, owned by this user.
bool isHandoverFile(int fd, struct stat& st) {
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  char link[64];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
  if (n <= 0) return false;
  link[n] = '\0';
  const std::string expected = std::string("/memfd:") + kFileName;
  return std::strncmp(link, expected.c_str(), expected.size()) == 0;
}

}  // namespace

ScreenHandover captureScreen(Machine& m) {
  ScreenHandover h;
  h.rows = m.screen.rows();
  h.cells.assign(static_cast<size_t>(m.screen.cellCount()), Cell{});
  for (int i = 0; i < m.screen.cellCount(); ++i) h.cells[static_cast<size_t>(i)] = m.screen.cell(i);
  h.cursorRow = m.console.row();
  h.cursorCol = m.console.col();
  h.cursorVisible = m.console.cursorVisible();
  h.mouseRow = m.mouse.row();
  h.mouseCol = m.mouse.col();
  return h;
}

std::string encodeHandover(const ScreenHandover& h) {
  std::string out(kHeader, '\0');
  std::memcpy(out.data(), kTag, sizeof kTag);
  out[8] = static_cast<char>(h.rows);
  out[9] = static_cast<char>(Screen::kCols);
  out[10] = static_cast<char>(h.cursorRow);
  out[11] = static_cast<char>(h.cursorCol);
  out[12] = static_cast<char>(h.cursorVisible ? 1 : 0);
  out[13] = static_cast<char>(h.mouseRow);
  out[14] = static_cast<char>(h.mouseCol);
  out.reserve(sizeFor(h.rows));
  for (const Cell& c : h.cells) {
    out += static_cast<char>(c.ch);
    out += static_cast<char>(c.attr);
  }
  const size_t end = out.size();
  out.resize(end + kCrc);
  putLE32(out, end, crcOf(std::string_view(out).substr(0, end)));
  return out;
}

std::optional<ScreenHandover> decodeHandover(std::string_view bytes) {
  if (bytes.size() < kHeader + kCrc || std::memcmp(bytes.data(), kTag, sizeof kTag) != 0)
    return std::nullopt;
  ScreenHandover h;
  h.rows = byteAt(bytes, 8);
  if (!textMode(h.rows) || byteAt(bytes, 9) != Screen::kCols || bytes.size() != sizeFor(h.rows))
    return std::nullopt;
  const size_t end = bytes.size() - kCrc;
  if (getLE32(std::string(bytes.substr(end)), 0) != crcOf(bytes.substr(0, end)))
    return std::nullopt;
  h.cursorRow = byteAt(bytes, 10);
  h.cursorCol = byteAt(bytes, 11);
  h.mouseRow = byteAt(bytes, 13);
  h.mouseCol = byteAt(bytes, 14);
  const int visible = byteAt(bytes, 12);
  auto onScreen = [&](int row, int col) {
    return row >= 1 && row <= h.rows && col >= 1 && col <= Screen::kCols;
  };
  // The spare byte is written as zero; anything else is not our layout.
  if (visible > 1 || byteAt(bytes, 15) != 0 || !onScreen(h.cursorRow, h.cursorCol) ||
      !onScreen(h.mouseRow, h.mouseCol))
    return std::nullopt;
  h.cursorVisible = visible == 1;
  h.cells.resize(static_cast<size_t>(h.rows) * Screen::kCols);
  for (size_t i = 0; i < h.cells.size(); ++i)
    h.cells[i] = Cell{byteAt(bytes, kHeader + 2 * i), byteAt(bytes, kHeader + 2 * i + 1)};
  return h;
}

int handoverFile(const ScreenHandover& h) {
  UniqueFd fd(::memfd_create(kFileName, MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (fd.get() < 0) return -1;
  const std::string bytes = encodeHandover(h);
  // Only this user's processes can reach a memory file at all (through
  // /proc, which asks for the right to trace the process); its mode says so
  // too. Sealed, nobody can change it between here and the child's read.
  if (::fchmod(fd.get(), 0600) != 0) return -1;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += static_cast<size_t>(n);
  }
  if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return -1;
  return fd.release();
}

std::optional<ScreenHandover> takeHandover() {
  const char* value = std::getenv(kHandoverVariable);
  if (!value) return std::nullopt;
  const std::string text = value;
  ::unsetenv(kHandoverVariable);
  int fd = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (ec != std::errc() || end != text.data() + text.size() || fd <= 2) return std::nullopt;
  struct stat st;
  if (!isHandoverFile(fd, st)) return std::nullopt;
  UniqueFd file(fd);
  const auto size = static_cast<size_t>(st.st_size);
  if (size != sizeFor(25) && size != sizeFor(43) && size != sizeFor(50)) return std::nullopt;
  std::string bytes(size, '\0');
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<size_t>(n);
  }
  return decodeHandover(bytes);
}

bool adoptHandover(Machine& m, const ScreenHandover& h) {
  if (h.rows != m.screen.rows() || h.cells.size() != static_cast<size_t>(m.screen.cellCount()))
    return false;
  for (int i = 0; i < m.screen.cellCount(); ++i) m.screen.cell(i) = h.cells[static_cast<size_t>(i)];
  m.console.locate(h.cursorRow, h.cursorCol);
  m.console.showCursor(h.cursorVisible);
  m.mouse.report(h.mouseRow, h.mouseCol, m.mouse.buttons());
  m.backend.adoptShown(m.screen);
  return true;
}

}  // namespace crv
