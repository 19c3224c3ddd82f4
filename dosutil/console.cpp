#include "dosutil/console.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dosnames.h"
#include "platform/errors.h"
#include "platform/program.h"
#include "platform/settings.h"

namespace crv {

namespace {

// The terminal as it was before a key was awaited, for the one path that
// gives it back: the end of the wait, or a signal that ends the program in
// the middle of it.
struct KeyMode {
  int fd = -1;
  termios saved{};
  volatile sig_atomic_t active = 0;
} g_keyMode;

void restoreKeyMode() {
  if (g_keyMode.active) {
    // Not TCSAFLUSH: keys typed after the answer stay for whoever reads
    // next (the next question, or the prompt once the utility has ended).
    ::tcsetattr(g_keyMode.fd, TCSANOW, &g_keyMode.saved);
    g_keyMode.active = 0;
  }
}

void onDeath(int sig) {
  restoreKeyMode();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kDeathSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

UtilConsole::UtilConsole(int in, int out) : in_(in), out_(out) {
  for (int sig : kDeathSignals) {
    struct sigaction sa {};
    sa.sa_handler = onDeath;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

UtilConsole::~UtilConsole() {
  flush();
  restoreKeyMode();
}

void UtilConsole::print(std::string_view text) {
  for (char c : text) {
    if (c == '\n') pending_ += '\r';
    pending_ += c;
  }
  if (pending_.size() >= 4096) flush();
}

void UtilConsole::flush() {
  size_t at = 0;
  while (at < pending_.size()) {
    ssize_t n = ::write(out_, pending_.data() + at, pending_.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere to write to: the text is dropped, as DOS drops it
    at += static_cast<size_t>(n);
  }
  pending_.clear();
}

int UtilConsole::key() {
  flush();
  const bool tty = ::isatty(in_);
  if (tty && ::tcgetattr(in_, &g_keyMode.saved) == 0) {
    termios raw = g_keyMode.saved;
    // No ISIG: Ctrl+C is read as a key and ends the utility through
    // UtilAbort, with the terminal given back first.
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_keyMode.fd = in_;
    g_keyMode.active = 1;
    // Keys typed ahead stay: they answer the question, as on a PC.
    ::tcsetattr(in_, TCSANOW, &raw);
  }
  unsigned char c = 0;
  ssize_t n;
  do n = ::read(in_, &c, 1);
  while (n < 0 && errno == EINTR);
  // The rest of a key's sequence (an arrow's ESC [ A) is not another key.
  pollfd p{in_, POLLIN, 0};
  unsigned char rest[64];
  while (n == 1 && c == 0x1b && ::poll(&p, 1, 30) == 1 && (p.revents & POLLIN))
    if (::read(in_, rest, sizeof rest) <= 0) break;
  restoreKeyMode();
  if (n != 1 || c == 3) {
    print("^C\n");
    flush();
    throw UtilAbort{};
  }
  return c;
}

void UtilConsole::pressAnyKey() {
  print("Press any key to continue . . .");
  key();
  print("\n");
}

void UtilConsole::strikeAnyKey() {
  print("Strike any key when ready . . .");
  key();
  print("\n");
}

bool UtilConsole::yesNo(std::string_view question) {
  print(question);
  for (;;) {
    int c = std::toupper(key());
    if (c == 'Y' || c == 'N') {
      print(std::string(1, static_cast<char>(c)) + "\n");
      return c == 'Y';
    }
  }
}

const UtilArgs::Switch* UtilArgs::find(std::string_view name) const {
  for (const Switch& s : switches)
    if (s.name == name) return &s;
  return nullptr;
}

bool UtilArgs::onlySwitches(std::string_view names) const {
  for (const Switch& s : switches) {
    bool known = false;
    size_t pos = 0;
    // Names are compared whole with each piece of the list, so a lone "/", whose name is empty,
    // matches nothing in "1 V".
    while (pos < names.size() && !known) {
      size_t end = names.find(' ', pos);
      if (end == std::string_view::npos) end = names.size();
      known = names.substr(pos, end - pos) == s.name;
      pos = end + 1;
    }
    if (!known) return false;
  }
  return true;
}

UtilArgs parseUtilArgs(std::string_view tail) {
  UtilArgs args;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i >= tail.size()) break;
    size_t end = i;
    // The slash that starts a word is part of it; a later one ends the word and begins the next
    // switch.
    while (end < tail.size() && tail[end] != ' ' && tail[end] != '\t' &&
           (end == i || tail[end] != '/'))
      ++end;
    std::string word(tail.substr(i, end - i));
    i = end;
    if (word[0] != '/') {
      args.words.push_back(word);
      continue;
    }
    UtilArgs::Switch s;
    std::string body = word.substr(1);
    // The first colon splits, so "/L:C:\X" gives the name L and the value "C:\X". Without a colon
    // the value stays unset, which is not the same as the empty value of "/L:".
    size_t colon = body.find(':');
    if (colon != std::string::npos) {
      s.value = body.substr(colon + 1);
      body.resize(colon);
    }
    s.name = dosUpper(body);
    args.switches.push_back(s);
  }
  return args;
}

bool parseDosDate(std::string_view text, DosStamp& date) {
  int part[3] = {0, 0, 0};
  int which = 0, digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > 4) return false;
      part[which] = part[which] * 10 + (c - '0');
    } else if ((c == '-' || c == '/' || c == '.') && digits > 0 && which < 2) {
      ++which;
      digits = 0;
    } else {
      return false;
    }
  }
  if (which != 2 || digits == 0) return false;
  int month = part[0], day = part[1], year = part[2];
  // One or two digits are a short year: 80 to 99 become 1980 to 1999, 0 to 79 become 2000 to 2079.
  if (digits <= 2) year += year < 80 ? 2000 : 1900;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
    return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return false;
  // The year since 1980 sits above four bits of month and five of day: 12-31-99 gives 19, 12 and
  // 31, packed as 279Fh.
  date.date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  date.time = 0;
  return true;
}

std::string groupedNumber(uint64_t n, int width) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
  return out;
}

int driveOfWord(std::string_view word) {
  if (word.size() != 2 || word[1] != ':') return -1;
  int c = std::toupper(static_cast<unsigned char>(word[0]));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

int runUtility(const char* name, int argc, char** argv, int abortLevel,
               const std::function<int(UtilContext&, const UtilArgs&)>& body) {
  // --help, --version and a refused --x, before settings or the console.
  std::string tail;
  if (std::optional<int> done = standardOptions(name, argc, argv, &tail)) return *done;
  if (!tail.empty()) tail.erase(0, 1);  // the arguments as DOS joins them, no leading blank
  try {
    Settings settings = loadSettings();
    std::unique_ptr<Dos> dos = makeDos(settings);
    SystemClock clock;
    if (!settings.stateDir.empty()) {
      ::mkdir(settings.stateDir.c_str(), 0700);
      clock.attachOffsetFile(settings.stateDir + "/dos-clock");
    }
    UtilConsole con(STDIN_FILENO, STDOUT_FILENO);
    UtilContext ctx{*dos, con, clock, &settings};
    try {
      return body(ctx, parseUtilArgs(tail));
    } catch (const UtilAbort&) {
      return abortLevel;
    }
  } catch (const FatalError& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", name, e.what());
  }
  return 1;
}

}  // namespace crv
