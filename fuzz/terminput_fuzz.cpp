// Fuzz target for the terminal input parser. Build with clang:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     fuzz/terminput_fuzz.cpp platform/terminput.cpp platform/cp437.cpp \
//     platform/keyboard.cpp platform/mouse.cpp -o terminput_fuzz
// Without libFuzzer, define CRV_FUZZ_STANDALONE to get a main() that runs
// the files named on the command line through the same entry point.
//
// The first byte of each input chooses where reads are split and where the
// ESC delay runs out, so that partial sequences are exercised as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned chunk = (data[0] & 15) + 1;
  const bool expireEach = data[0] & 16;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  crv::TermInput in;
  while (!rest.empty()) {
    std::string_view part = rest.substr(0, chunk);
    rest.remove_prefix(part.size());
    in.feed(part);
    if (expireEach && in.pending()) in.expire();
    for (const crv::InputEvent& e : in.take()) {
      // Every key is one character or 0 + a scan code; mouse cells are on screen.
      if (e.kind == crv::InputEvent::kKey && (e.key.empty() || e.key.size() > 2)) std::abort();
      if (e.kind == crv::InputEvent::kKey && e.key.size() == 2 && e.key[0] != '\0') std::abort();
      if (e.kind == crv::InputEvent::kMouse && (e.row < 1 || e.col < 1)) std::abort();
    }
  }
  in.expire();
  in.take();
  if (in.pending()) std::abort();  // after the delay nothing may wait
  return 0;
}

#ifdef CRV_FUZZ_STANDALONE
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return 0;
}
#endif
