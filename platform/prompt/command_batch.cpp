// Batch files: running them line by line in this interpreter (never a host
// shell), chaining from one to another, CALL, and the commands that only
// make sense in them: GOTO, IF, FOR, SHIFT, PAUSE.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>

#include "platform/dos/dosnames.h"
#include "platform/dos/unique_fd.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command_impl.h"

namespace crv::cmd {

namespace {

bool readBatchText(const std::string& host, std::string& text) {
  const UniqueFd fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  text.clear();
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd.get(), buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  if (size_t z = text.find('\x1a'); z != std::string::npos) text.resize(z);
  return true;
}

std::string nextLine(Batch& b) {
  size_t e = b.text.find('\n', b.pos);
  std::string line = b.text.substr(b.pos, e == std::string::npos ? std::string::npos : e - b.pos);
  b.pos = e == std::string::npos ? b.text.size() : e + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// How often a running batch file shows the screen: its output is seen as it
// goes without a frame for every line.
constexpr int64_t kPresentEveryMs = 40;

}  // namespace

std::string expandBatchLine(const std::string& line, const Batch& batch, const Environment& env,
                            int errorLevel) {
  std::string expanded;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      expanded += line[i];
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '%') {
      expanded += '%';
      ++i;
    } else if (i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
      expanded += batch.param(static_cast<size_t>(line[i + 1] - '0'));
      ++i;
    } else if (size_t close = line.find('%', i + 1); close != std::string::npos) {
      std::string name = line.substr(i + 1, close - i - 1);
      std::string value = env.get(name);
      // %ERRORLEVEL% is the last program's exit code unless the environment
      // has a variable of that name.
      if (value.empty() && dosUpper(name) == "ERRORLEVEL") value = std::to_string(errorLevel);
      expanded += value;
      i = close;
    }
  }
  return expanded;
}

void Interpreter::runBatch(const std::string& host, const std::vector<std::string>& args) {
  if (ctx_.callDepth >= kMaxCallDepth) {
    // DOS runs out of memory for batch contexts; every batch file ends.
    Output::console().line("Insufficient memory");
    ctx_.batchAbort = true;
    return;
  }
  Batch b;
  b.host = host;
  b.args = args;
  if (!readBatchText(host, b.text)) {
    Output::console().line("Batch file missing");
    return;
  }
  Batch* outer = ctx_.batch;
  ctx_.batch = &b;
  ++ctx_.callDepth;
  bool echoWas = ctx_.echo;
  for (;;) {
    runBatchLines(b);
    if (!b.chained || ctx_.batchAbort || ctx_.exitRequested) break;
    // Chained: the new file runs in this one's place, with its parameters.
    Batch next;
    next.host = b.chainHost;
    next.args = b.chainArgs;
    if (!readBatchText(next.host, next.text)) {
      Output::console().line("Batch file missing");
      break;
    }
    b = std::move(next);
    paceLoop();
  }
  --ctx_.callDepth;
  ctx_.batch = outer;
  if (!outer) {
    // ECHO OFF lasts as long as the outermost batch file: the prompt
    // shows again afterwards. A CALLed file's ECHO carries back.
    ctx_.echo = echoWas;
    ctx_.batchAbort = false;
  }
  // EXIT inside a batch file ends the interpreter, the prompt included, as in DOS.
}

void Interpreter::runBatchLines(Batch& b) {
  while (b.pos < b.text.size() && !b.ended && !ctx_.exitRequested && !ctx_.batchAbort) {
    if (b.jumpedBack) {
      b.jumpedBack = false;
      paceLoop();
    }
    checkBreak();
    if (ctx_.batchAbort) break;
    std::string expanded = expandBatchLine(nextLine(b), b, ctx_.env, ctx_.errorLevel);
    size_t s = expanded.find_first_not_of(" \t");
    if (s == std::string::npos || expanded[s] == ':') continue;
    bool quiet = expanded[s] == '@';
    if (quiet) expanded.erase(0, s + 1);
    std::vector<CommandPart> parts = parseCommandLine(expanded);
    if (parts.empty() || dosUpper(parts[0].word) == "REM") continue;
    if (ctx_.echo && !quiet) consoleWrite(promptText() + expanded + "\r\n");
    runLine(expanded);
  }
}

void Interpreter::checkBreak() {
  Machine& m = pc();
  int64_t now = m.clock.monoMs();
  if (now - lastPresent_ >= kPresentEveryMs || now < lastPresent_) {
    m.present();
    lastPresent_ = now;
  }
  // Take what has been typed meanwhile without waiting.
  m.backend.wait(m, now);
  if (m.keyboard.takeBreak()) askTerminate();
}

void Interpreter::paceLoop() {
  Machine& m = pc();
  int64_t next = lastBackEdge_ + 1;
  // Any input ends the wait at once: a Ctrl+C is seen by the next line.
  if (m.clock.monoMs() < next) m.waitEvent(next);
  lastBackEdge_ = m.clock.monoMs();
}

void Interpreter::askTerminate(bool showBreak) {
  if (!ctx_.batch) return;
  if (showBreak) consoleWrite("^C");
  if (pc().console.col() != 1) consoleWrite("\r\n");
  consoleWrite("Terminate batch job (Y/N)?");
  if (askYesNo()) ctx_.batchAbort = true;
}

void Interpreter::call(const std::string& tail) {
  // CALL runs the line as typed; a batch file named first is nested
  // instead of chained to.
  runLine(tail, /*pipes=*/true, /*calling=*/true);
}

void callCommand(Context& ctx, const std::string& tail, Output&) {
  ctx.interp->call(tail);
}

void gotoCommand(Context& ctx, const std::string& tail, Output& out) {
  if (!ctx.batch) return;
  std::string label = dosUpper(trimLeft(tail));
  if (!label.empty() && label[0] == ':') label.erase(0, 1);
  label = label.substr(0, label.find_first_of(" \t;,=+"));
  if (label.empty()) return;
  Batch& b = *ctx.batch;
  // Labels count by their first eight characters, as DOS reads them.
  std::string want = label.substr(0, 8);
  size_t pos = 0;
  while (pos < b.text.size()) {
    size_t e = b.text.find('\n', pos);
    std::string line = b.text.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
    pos = e == std::string::npos ? b.text.size() : e + 1;
    size_t s = line.find_first_not_of(" \t@");
    if (s == std::string::npos || line[s] != ':') continue;
    std::string name = dosUpper(line.substr(s + 1));
    name = name.substr(0, name.find_first_of(" \t\r;,=+"));
    if (name.substr(0, 8) == want) {
      b.jumpedBack = pos <= b.pos;
      b.pos = pos;
      return;
    }
  }
  out.line("Label not found");
  b.ended = true;
}

void shiftCommand(Context& ctx, const std::string&, Output&) {
  if (ctx.batch && ctx.batch->shift < ctx.batch->args.size()) ++ctx.batch->shift;
}

void pauseCommand(Context& ctx, const std::string&, Output& out) {
  out.write("Press any key to continue . . .");
  Key k = pc().waitKey();
  out.line();
  if (isBreakKey(k)) ctx.interp->askTerminate();
}

namespace {

// The word at the front of s (up to a blank), taken off s.
std::string takeWord(std::string& s) {
  s = trimLeft(s);
  size_t e = s.find_first_of(" \t");
  std::string w = s.substr(0, e);
  s = e == std::string::npos ? std::string() : s.substr(e);
  return w;
}

}  // namespace

// IF [NOT] ERRORLEVEL n | EXIST file | text1==text2, then the command.
void ifCommand(Context& ctx, const std::string& tail, Output& out) {
  std::string rest = tail;
  std::string saved = rest;
  std::string w = takeWord(rest);
  bool negate = dosUpper(w) == "NOT";
  if (negate) {
    saved = rest;
    w = takeWord(rest);
  }
  bool holds = false;
  std::string uw = dosUpper(w);
  if (uw == "ERRORLEVEL") {
    std::string n = takeWord(rest);
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos)
      return out.line("Syntax error");
    holds = ctx.errorLevel >= std::stoi(n.substr(0, 5));
  } else if (uw == "EXIST") {
    std::string name = takeWord(rest);
    if (name.empty()) return out.line("Syntax error");
    std::vector<Entry> found;
    holds = findAll(name, 0, found) == doserr::kOk;
  } else {
    // text1==text2: both sides as typed, compared exactly.
    std::string s = trimLeft(saved);
    size_t eq = s.find("==");
    if (eq == std::string::npos) return out.line("Syntax error");
    std::string left = s.substr(0, eq);
    while (!left.empty() && (left.back() == ' ' || left.back() == '\t')) left.pop_back();
    rest = s.substr(eq + 2);
    std::string right = takeWord(rest);
    if (left.find_first_of(" \t") != std::string::npos) return out.line("Syntax error");
    holds = left == right;
  }
  std::string command = trimLeft(rest);
  if (command.empty()) return out.line("Syntax error");
  if (holds != negate) ctx.interp->runLine(command);
}

// FOR %v IN (set) DO command; a set member with wildcards stands for the
// files it matches.
void forCommand(Context& ctx, const std::string& tail, Output& out) {
  std::string s = trimLeft(tail);
  if (s.size() < 2 || s[0] != '%' || s[1] == ' ') return out.line("Syntax error");
  std::string var = s.substr(0, 2);
  s = s.substr(2);
  std::string in = takeWord(s);
  s = trimLeft(s);
  if (dosUpper(in) != "IN" || s.empty() || s[0] != '(') return out.line("Syntax error");
  size_t close = s.find(')');
  if (close == std::string::npos) return out.line("Syntax error");
  std::string set = s.substr(1, close - 1);
  s = s.substr(close + 1);
  std::string doWord = takeWord(s);
  std::string command = trimLeft(s);
  if (dosUpper(doWord) != "DO" || command.empty()) return out.line("Syntax error");
  if (ctx.inFor) return out.line("FOR cannot be nested");
  std::vector<std::string> items;
  for (const std::string& item : splitArguments(set)) {
    if (!hasWildcards(item)) {
      items.push_back(item);
      continue;
    }
    std::vector<Entry> found;
    if (findAll(item, 0, found)) continue;
    for (const Entry& e : found) items.push_back(dirPart(item) + e.name);
  }
  struct InFor {
    bool& flag;
    ~InFor() { flag = false; }
  } guard{ctx.inFor};
  ctx.inFor = true;
  for (const std::string& item : items) {
    if (ctx.exitRequested || ctx.batchAbort || (ctx.batch && ctx.batch->ended)) break;
    std::string line;
    for (size_t i = 0; i < command.size();) {
      if (command.compare(i, var.size(), var) == 0) {
        line += item;
        i += var.size();
      } else {
        line += command[i++];
      }
    }
    if (ctx.batch) ctx.interp->checkBreak();
    ctx.interp->runLine(line);
  }
}

}  // namespace crv::cmd
