/*
 * Talks to CUPS over one connection, opened by the constructor and closed by the destructor.
 * Without a connection the operations return an empty list, 0 or false at once and leave the
 * constructor's error text in place. Listings are copied out of the arrays CUPS allocates before
 * those are freed. A failed request stores its message in error_, and a later success does not
 * clear it, so the text alone does not tell whether the last call worked.
 */
#include "platform/printing/printing.h"

#include <cups/cups.h>

#include <algorithm>

namespace crv {

namespace {

// How long a look for the spooler may keep the user waiting.
constexpr int kConnectTimeoutMs = 3000;

std::string printerState(const char* value) {
  // The state arrives as a number in text form; a missing one is taken as 3, which reads as "Idle"
  // like everything except 4 and 5.
  int s = value ? std::atoi(value) : 3;
  return s == 4 ? "Printing" : s == 5 ? "Stopped" : "Idle";
}

std::string jobState(ipp_jstate_t s) {
  switch (s) {
    case IPP_JSTATE_HELD:
      return "Held";
    case IPP_JSTATE_PROCESSING:
      return "Printing";
    case IPP_JSTATE_STOPPED:
      return "Stopped";
    case IPP_JSTATE_CANCELED:
      return "Cancelled";
    case IPP_JSTATE_ABORTED:
      return "Aborted";
    case IPP_JSTATE_COMPLETED:
      return "Completed";
    default:
      return "Pending";
  }
}

}  // namespace

PrintSpooler::PrintSpooler() {
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                       kConnectTimeoutMs, nullptr);
  if (!http_) error_ = std::string("No print server answers at ") + cupsServer();
}

PrintSpooler::~PrintSpooler() {
  if (http_) httpClose(http_);
}

void PrintSpooler::failed(const char* what) {
  // CUPS keeps only the status of its latest request, so this must run before another request is
  // made.
  error_ = std::string(what) + ": " + cupsLastErrorString();
}

std::vector<PrinterInfo> PrintSpooler::printers() {
  std::vector<PrinterInfo> out;
  if (!http_) return out;
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(http_, &dests);
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.instance) continue;  // instances are option sets of a queue, not printers
    PrinterInfo p;
    p.name = d.name;
    const char* info = cupsGetOption("printer-info", d.num_options, d.options);
    p.description = info ? info : "";
    p.state = printerState(cupsGetOption("printer-state", d.num_options, d.options));
    const char* reasons = cupsGetOption("printer-state-reasons", d.num_options, d.options);
    if (reasons && std::string_view(reasons) != "none") p.reason = reasons;
    p.isDefault = d.is_default != 0;
    out.push_back(std::move(p));
  }
  cupsFreeDests(n, dests);
  // An empty list is not an error in itself: only the last status tells a failed request from a
  // spooler that has no printers.
  if (n == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
      cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
    failed("Cannot list the printers");
  return out;
}

std::vector<PrintJob> PrintSpooler::jobs(const std::string& printer) {
  std::vector<PrintJob> out;
  if (!http_) return out;
  cups_job_t* list = nullptr;
  // The 0 asks for the jobs of all users, not just the caller's own.
  int n = cupsGetJobs2(http_, &list, printer.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  for (int i = 0; i < n; ++i) {
    const cups_job_t& j = list[i];
    PrintJob job;
    job.id = j.id;
    job.title = j.title ? j.title : "";
    job.user = j.user ? j.user : "";
    // Widened before the multiplication so that a large job cannot overflow int; 3 becomes 3072
    // bytes.
    job.size = static_cast<uint64_t>(j.size) * 1024;  // the spooler counts kilobytes
    job.state = jobState(j.state);
    job.created = j.creation_time;
    out.push_back(std::move(job));
  }
  cupsFreeJobs(n, list);
  if (n < 0) failed("Cannot list the jobs");
  // The job number stands in for age, which puts the oldest job first.
  std::sort(out.begin(), out.end(),
            [](const PrintJob& a, const PrintJob& b) { return a.id < b.id; });
  return out;
}

int PrintSpooler::print(const std::string& printer, const std::string& title, std::string_view data,
                        bool text, int copies) {
  if (!http_) return 0;
  cups_option_t* options = nullptr;
  int nopt = 0;
  // A count of zero or less is raised to one copy.
  const std::string copiesText = std::to_string(std::max(1, copies));
  nopt = cupsAddOption("copies", copiesText.c_str(), nopt, &options);
  int job = cupsCreateJob(http_, printer.c_str(), title.c_str(), nopt, options);
  // Freed before the job number is tested, so the failure return below leaks nothing.
  cupsFreeOptions(nopt, options);
  if (job == 0) {
    failed("Cannot print");
    return 0;
  }
  const char* format = text ? CUPS_FORMAT_TEXT : CUPS_FORMAT_AUTO;
  // The final 1 marks this as the job's last document, so the spooler need not wait for more.
  bool ok = cupsStartDocument(http_, printer.c_str(), job, title.c_str(), format, 1) ==
            HTTP_STATUS_CONTINUE;
  // The document goes in pieces so that a big file never needs a second
  // copy in memory on the way.
  constexpr size_t kPiece = 64 * 1024;
  // 150000 bytes go as 65536, 65536 and 18928; the first refused piece ends the loop, and empty
  // data sends no piece at all.
  for (size_t pos = 0; ok && pos < data.size(); pos += kPiece) {
    size_t n = std::min(kPiece, data.size() - pos);
    ok = cupsWriteRequestData(http_, data.data() + pos, n) == HTTP_STATUS_CONTINUE;
  }
  // Called even after a refused piece, to end the request on the connection; it can turn success
  // into failure but not the reverse.
  if (cupsFinishDocument(http_, printer.c_str()) != IPP_STATUS_OK) ok = false;
  if (!ok) {
    // The message is taken before the cancel, whose own status would replace it. The cancel is
    // needed because the job already exists in the queue and would otherwise stay there
    // incomplete.
    failed("Cannot print");
    cupsCancelJob2(http_, printer.c_str(), job, 0);
    return 0;
  }
  return job;
}

bool PrintSpooler::cancel(const std::string& printer, int job) {
  if (!http_) return false;
  if (cupsCancelJob2(http_, printer.c_str(), job, 0) != IPP_STATUS_OK) {
    failed("Cannot cancel the job");
    return false;
  }
  return true;
}

}  // namespace crv
