// Printing through the host's print spooler (CUPS): the printers with their
// state, their queues, printing a document and cancelling a job. This is
// what stands in for the PC's printer ports: DOS programs printed to LPT1;
// here a document goes to a queue of the spooler the machine is set up for
// (CUPS_SERVER or the client settings choose it, as for every CUPS program).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct _http_s;  // the spooler's connection (http_t)

namespace crv {

struct PrinterInfo {
  std::string name;         // queue name
  std::string description;  // printer-info, "" when none
  std::string state;        // "Idle", "Printing", "Stopped"
  std::string reason;       // printer-state-reasons other than "none"
  bool isDefault = false;
};

struct PrintJob {
  int id = 0;
  std::string title, user;
  uint64_t size = 0;  // bytes
  std::string state;  // "Pending", "Held", "Printing", "Stopped"
  std::time_t created = 0;
};

class PrintSpooler {
 public:
  // Connects to the spooler; answers() is false (with error() saying why)
  // when no server answers within a few seconds.
  PrintSpooler();
  ~PrintSpooler();
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  bool answers() const { return http_ != nullptr; }
  const std::string& error() const { return error_; }

  std::vector<PrinterInfo> printers();
  // The jobs not yet done on a printer, oldest first.
  std::vector<PrintJob> jobs(const std::string& printer);
  // Send a document: `text` as plain text (UTF-8), anything else as it is
  // for the spooler to recognise. Returns the job number, 0 on failure.
  int print(const std::string& printer, const std::string& title, std::string_view data, bool text,
            int copies);
  bool cancel(const std::string& printer, int job);

 private:
  void failed(const char* what);
  _http_s* http_ = nullptr;
  std::string error_;
};

}  // namespace crv
