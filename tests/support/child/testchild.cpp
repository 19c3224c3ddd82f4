// A small program for the tests of programs run in the PC screen. Its first
// argument says what to do:
//   args            print the arguments between "[" "]" and the working directory
//   colors          print words in ANSI colours
//   screen          a full-screen program: raw keys, cursor addressing; shows
//                   each key's bytes in hex on row 6 until "q"
//   exit N          end with exit status N
//   cat             copy standard input to standard output
//   wait            print "WAITING" and wait for a signal
//   (nothing)       print the terminal's line discipline state and wait for a key
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 1) {
    // Started in place of another program: how did it leave the terminal?
    termios t{};
    tcgetattr(0, &t);
    std::printf("TTY icanon=%d echo=%d\n", (t.c_lflag & ICANON) ? 1 : 0,
                (t.c_lflag & ECHO) ? 1 : 0);
    std::fflush(stdout);
    char c;
    return read(0, &c, 1) == 1 ? 0 : 1;
  }
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) std::printf("[%s]", argv[i]);
    char cwd[4096];
    std::printf("\r\ncwd=%s\r\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    return 0;
  }
  if (mode == "colors") {
    std::printf(
        "\x1b[31mRED\x1b[0m \x1b[1;34mBLUE\x1b[0m \x1b[42mGREEN\x1b[0m "
        "\x1b[38;2;255;255;0mYELLOW\x1b[0m \x1b[1mBOLD\x1b[0m\r\n");
    return 0;
  }
  if (mode == "exit") return argc > 2 ? std::atoi(argv[2]) : 0;
  if (mode == "wait") {
    std::printf("WAITING");
    std::fflush(stdout);
    for (;;) pause();
  }
  if (mode == "cat") {
    char buf[4096];
    ssize_t n;
    while ((n = read(0, buf, sizeof buf)) > 0) (void)!write(1, buf, static_cast<size_t>(n));
    return 0;
  }
  if (mode == "screen") {
    termios saved, raw;
    tcgetattr(0, &saved);
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    // Mouse reports on (clicks, SGR form), then the screen.
    std::printf("\x1b[?1000h\x1b[?1006h\x1b[2J\x1b[5;10HREADY");
    std::fflush(stdout);
    int row = 6;
    for (;;) {
      char buf[64];
      ssize_t n = read(0, buf, sizeof buf);
      if (n <= 0) break;
      if (std::memchr(buf, 'q', static_cast<size_t>(n))) break;
      std::printf("\x1b[%d;1H", row++);
      for (ssize_t i = 0; i < n; ++i) std::printf("%02x", static_cast<unsigned char>(buf[i]));
      std::fflush(stdout);
    }
    tcsetattr(0, TCSANOW, &saved);
    std::printf("\x1b[?1006l\x1b[?1000l\x1b[20;1HBYE");
    std::fflush(stdout);
    return 0;
  }
  std::fprintf(stderr, "testchild: unknown mode\n");
  return 2;
}
