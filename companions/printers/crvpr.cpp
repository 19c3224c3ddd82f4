/*
 * Shows the print service's printers beside the chosen printer's queue, and prints tagged files or
 * cancels jobs. One loop in run does the work: it asks the spooler again when that is due, draws,
 * waits for input and passes it to an action or to the list that has the focus. Actions leave
 * their outcome in a note that the next draw shows in the status line. Files to print are read
 * whole, and text among them is turned from code page 437 into UTF-8 before it goes to the
 * spooler.
 */
#include "companions/printers/crvpr.h"

#include <cstdlib>
#include <ctime>

#include "companions/frame/listbox.h"
#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "platform/dos/wholefile.h"
#include "platform/pc/cp437.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "platform/printing/printing.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kTop = 3, kBottom = 22, kSplit = 30;
constexpr int kF2 = 60, kF5 = 63;
constexpr int64_t kRefreshMs = 2000;  // the queue changes by itself

// One row of the queue, with the title cut or padded to 18 so that the columns line up. The time
// stays blank if it cannot be converted.
std::string jobLine(const PrintJob& j) {
  char when[16] = "";
  std::tm tm{};
  if (localtime_r(&j.created, &tm)) std::strftime(when, sizeof when, "%H:%M", &tm);
  std::string title = j.title.substr(0, 18);
  title.resize(18, ' ');
  char line[96];
  // The size is rounded up to whole K: 1 byte shows as 1K, 1024 as 1K, 1025 as 2K, and only an
  // empty job as 0K.
  std::snprintf(line, sizeof line, "%5d %s %-8s %7lluK %s", j.id, title.c_str(), j.state.c_str(),
                static_cast<unsigned long long>((j.size + 1023) / 1024), when);
  return line;
}

// The rows of list_ follow printers_ and those of queue_ follow jobs_, so a selected row is used
// directly as an index. Only refresh changes the two vectors, and it refills the lists along with
// them.
class Printers {
 public:
  void run();

 private:
  void refresh();
  void draw();
  void printFile();
  void cancelJob();

  // Points at run's local spooler, so the other methods may be called only while run is going.
  PrintSpooler* spooler_ = nullptr;
  std::vector<PrinterInfo> printers_;
  std::vector<PrintJob> jobs_;
  ListBox list_{kTop, 2, kBottom, kSplit, "Printers"};
  ListBox queue_{kTop, kSplit + 2, kBottom, 79, "Queue"};
  bool queueFocus_ = false;
  std::string note_;
};

// Reads the printers and the chosen one's jobs anew. The choice is carried over by name, because a
// row number could mean another printer after the list has changed.
void Printers::refresh() {
  std::string chosen =
      list_.selected() >= 0 && list_.selected() < static_cast<int>(printers_.size())
          ? printers_[static_cast<size_t>(list_.selected())].name
          : "";
  printers_ = spooler_->printers();
  std::vector<std::string> names;
  int select = -1;
  for (size_t i = 0; i < printers_.size(); ++i) {
    const PrinterInfo& p = printers_[i];
    std::string n = (p.isDefault ? "* " : "  ") + p.name;
    n.resize(18, ' ');
    names.push_back(n + " " + p.state);
    // The default printer is picked only while nothing was chosen before. If the chosen printer
    // has gone, select stays -1 and the first row is taken.
    if (p.name == chosen || (chosen.empty() && p.isDefault)) select = static_cast<int>(i);
  }
  list_.setItems(names);
  list_.select(select < 0 ? 0 : select);
  jobs_.clear();
  std::vector<std::string> lines;
  if (list_.selected() >= 0) {
    jobs_ = spooler_->jobs(printers_[static_cast<size_t>(list_.selected())].name);
    for (const PrintJob& j : jobs_) lines.push_back(jobLine(j));
  }
  queue_.setItems(lines);
}

void Printers::draw() {
  list_.draw(!queueFocus_);
  queue_.draw(queueFocus_);
  std::string line;
  if (!spooler_->answers()) {
    line = spooler_->error() + ": printing needs the CUPS print service.";
  } else if (printers_.empty()) {
    line = "The print server has no printer.";
  } else {
    const PrinterInfo& p = printers_[static_cast<size_t>(list_.selected())];
    line = p.name + (p.description.empty() ? "" : " - " + p.description) +
           (p.reason.empty() ? "" : " (" + p.reason + ")") +
           (jobs_.empty() ? ", no jobs waiting" : "");
  }
  // A note from the last action takes the place of the printer's status until run clears it.
  if (!note_.empty()) line = note_;
  line = " " + line.substr(0, 78);
  line.resize(80, ' ');
  FASTPRNT(line, 23, 1, makeAttr(15, kDlgBg));
  FASTPRNT(std::string(80, ' '), 24, 1, makeAttr(kDlgFg, kDlgBg));
  drawKeyLine("F1 Help  F2 Print files  Del Cancel job  Tab Switch  F5 Refresh  Esc Quit");
}

void Printers::printFile() {
  // Nothing can be printed: F2 says why, as the status line does.
  if (!spooler_->answers())
    return showMessage({"Nothing can be printed.", spooler_->error() + ":",
                        "printing needs the CUPS print service."});
  if (printers_.empty())
    return showMessage({"Nothing can be printed.", "The print server has no printer."});
  const PrinterInfo& printer = printers_[static_cast<size_t>(list_.selected())];
  std::vector<std::string> names;
  // The shell's file selector; giving it up (or a directory that cannot be
  // listed) comes back here.
  try {
    DIRSCAN1();
  } catch (const Restart&) {
    return;
  }
  // The selector leaves its result in FILESPEC and PICKNAMES. The directory is kept with its
  // backslash: "C:\DOCS\*.TXT" gives "C:\DOCS\". Without a backslash, npos + 1 wraps to 0 and the
  // directory is empty.
  std::string dir = FILESPEC.substr(0, FILESPEC.rfind('\\') + 1);
  for (const std::string& n : PICKNAMES)
    if (!unpadded(n).empty()) names.push_back(dir + unpadded(n));
  clearWork();
  if (names.empty()) {
    note_ = "No file was tagged (Space tags a file).";
    return;
  }
  std::string answer;
  if (!promptLine(24, "Copies (Enter for 1): ", answer)) return;
  // atoi gives 0 for an answer that is not a number, which the range check below then refuses.
  int copies = answer.empty() ? 1 : std::atoi(answer.c_str());
  if (copies < 1 || copies > 99) {
    note_ = "Copies must be 1 to 99.";
    return;
  }
  int sent = 0;
  for (const std::string& name : names) {
    std::string bytes;
    // A file that cannot be read is reported and passed over; the rest are still printed, and only
    // files the spooler accepted are counted.
    if (int rc = readWholeFile(drives(), name, bytes)) {
      showMessage({"Cannot read " + name + ": " + dosErrorText(rc)});
      continue;
    }
    // Must come before print, as it also rewrites `bytes` when the file is text.
    bool text = printableText(bytes);
    if (spooler_->print(printer.name, name, bytes, text, copies))
      ++sent;
    else
      showMessage({name + " was not printed:", spooler_->error()});
  }
  note_ =
      std::to_string(sent) + (sent == 1 ? " file" : " files") + " sent to " + printer.name + ".";
}

void Printers::cancelJob() {
  if (queue_.selected() < 0 || printers_.empty()) return;
  // The reference stays good through the prompt, since jobs_ is refilled only by refresh, which
  // run calls between actions.
  const PrintJob& j = jobs_[static_cast<size_t>(queue_.selected())];
  std::string answer;
  if (!promptLine(24, "Cancel job " + std::to_string(j.id) + " (Y/N)? ", answer) ||
      answer.empty() || (answer[0] != 'Y' && answer[0] != 'y'))
    return;
  note_ = spooler_->cancel(printers_[static_cast<size_t>(list_.selected())].name, j.id)
              ? "Job " + std::to_string(j.id) + " cancelled."
              : spooler_->error();
}

void Printers::run() {
  PrintSpooler spooler;
  spooler_ = &spooler;
  pc().console.showCursor(false);
  clearWork();
  // The spooler is asked again when its state may have moved on: every few
  // seconds, after printing or cancelling, and when another printer is
  // chosen; moving through the queue needs no question.
  int64_t due = 0;
  for (;;) {
    if (nowMs() >= due) {
      refresh();
      // Counted from the end of the refresh, so a slow answer from the spooler still leaves the
      // full two seconds for input.
      due = nowMs() + kRefreshMs;
    }
    draw();
    // Waits no longer than `due`; when nothing came, the loop goes round and refreshes.
    Input in = nextInput(due);
    if (in.none()) continue;
    std::string before = note_;
    const int printerBefore = list_.selected();
    if (in.is(keys::kEsc)) return;
    if (in.is(keys::kTab))
      queueFocus_ = !queueFocus_;
    else if (in.isExt(kF2))
      printFile();
    else if (in.isExt(keys::kDel))
      cancelJob();
    else if (in.isExt(kF5))
      note_.clear();
    else if (in.clickRow && list_.inside(in.clickRow, in.clickCol))
      queueFocus_ = false, list_.handle(in);
    else if (in.clickRow && queue_.inside(in.clickRow, in.clickCol))
      queueFocus_ = true, queue_.handle(in);
    else
      (queueFocus_ ? queue_ : list_).handle(in);
    if (in.isExt(kF2) || in.isExt(keys::kDel) || in.isExt(kF5) || list_.selected() != printerBefore)
      due = 0;
    // Any other input clears a note it did not set. F2 and Del are left out because they can set
    // the same words again: printing one file twice gives the same "1 file sent to" note, which
    // the comparison alone would take for an old one.
    if (note_ == before && !in.isExt(kF2) && !in.isExt(keys::kDel)) note_.clear();
  }
}

}  // namespace

// Decides whether a file is text and, if so, replaces `bytes` with its UTF-8 form, less one
// end-of-file mark at the end. A NUL or a 1Ah anywhere else means it is not text; then `bytes`
// stays untouched, the final mark included. An empty file counts as text.
bool printableText(std::string& bytes) {
  std::string_view text = bytes;
  if (!text.empty() && text.back() == 0x1A) text.remove_suffix(1);
  if (text.find('\0') != std::string_view::npos || text.find('\x1A') != std::string_view::npos)
    return false;
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 128)
      out += static_cast<char>(c);
    else
      out += cp437ToUtf8(c);
  }
  // `text` is a view into `bytes`, so the result is built apart and moved in only after the last
  // read.
  bytes = std::move(out);
  return true;
}

const CompanionInfo& printersInfo() {
  static const CompanionInfo info{
      "crvpr",
      "Printers",
      {"Printers", "", "The printers of this machine's print service; * marks the default.",
       "Up/Down      choose a printer; its queue is shown beside it",
       "F2           print files: tag them in the file selector with Space",
       "             (text files are printed as text, other files as they are)",
       "Tab          between the printers and the queue", "Del          cancel the chosen job",
       "Esc          back to Corvelle"}};
  return info;
}

void CRVPR(const std::string&) {
  Printers().run();
}

}  // namespace crv
