// Printing against a real spooler: a private CUPS server started for the
// test on a loopback port, in a temporary directory, with a printer whose
// device is a file, so what arrives can be read back.
#include "platform/printing/printing.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace crv {
namespace {

namespace fs = std::filesystem;

int freePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int runTool(const std::vector<std::string>& args) {
  pid_t pid = spawn(args);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write(const fs::path& p, const std::string& text) {
  std::ofstream(p) << text;
}

std::string read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Waits, in steps, until `done` holds or ten seconds pass: the spooler works
// in its own time.
template <typename F>
bool eventually(F&& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists("/usr/sbin/cupsd")) << "the CUPS server (cups-daemon) is missing";
    dir_ = fs::temp_directory_path() / ("crvcups." + std::to_string(::getpid()));
    fs::remove_all(dir_);
    for (const char* d : {"etc/ppd", "spool", "tmp", "cache", "state", "log", "out"})
      fs::create_directories(dir_ / d);
    // The server's helpers run as another user: they must reach the output.
    fs::permissions(dir_ / "out", fs::perms::all);
    fs::permissions(dir_ / "tmp", fs::perms::all);
    port_ = freePort();
    const std::string allow = "  Order allow,deny\n  Allow from 127.0.0.1\n";
    write(dir_ / "cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                   "\nLogLevel warn\nDefaultAuthType None\nWebInterface No\n"
                                   "Browsing Off\n<Location />\n" +
                                   allow + "</Location>\n<Location /admin>\n" + allow +
                                   "</Location>\n<Policy default>\n<Limit All>\n" + allow +
                                   "</Limit>\n</Policy>\n");
    std::string files;
    for (auto [key, sub] : {std::pair{"ServerRoot", "etc"},
                            {"RequestRoot", "spool"},
                            {"TempDir", "tmp"},
                            {"CacheDir", "cache"},
                            {"StateDir", "state"},
                            {"ErrorLog", "log/error_log"},
                            {"AccessLog", "log/access_log"},
                            {"PageLog", "log/page_log"}})
      files += std::string(key) + " " + (dir_ / sub).string() + "\n";
    write(dir_ / "cups-files.conf", files + "FileDevice Yes\n");
    // A driver that hands every document on unchanged, so the file holds
    // exactly what was printed.
    write(dir_ / "test.ppd",
          "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"CRVTEST.PPD\"\n"
          "*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n*ModelName: \"Test\"\n"
          "*ShortNickName: \"Test\"\n*NickName: \"Test\"\n*PSVersion: \"(3010.000) 0\"\n"
          "*cupsVersion: 2.4\n"
          "*cupsFilter2: \"text/plain application/vnd.cups-raw 0 gziptoany\"\n"
          "*cupsFilter2: \"application/octet-stream application/vnd.cups-raw 0 gziptoany\"\n"
          "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"\"\n"
          "*CloseUI: *PageSize\n");
    server_ = spawn({"/usr/sbin/cupsd", "-f", "-c", (dir_ / "cupsd.conf").string(), "-s",
                     (dir_ / "cups-files.conf").string()});
    ASSERT_GT(server_, 0);
    host_ = "127.0.0.1:" + std::to_string(port_);
    useServer(host_);
    ASSERT_TRUE(eventually([&] { return PrintSpooler().answers(); }))
        << read(dir_ / "log/error_log");
    out_ = dir_ / "out/printer.out";
    ASSERT_EQ(runTool({"/usr/sbin/lpadmin", "-h", host_, "-p", "crvtest", "-D", "Test printer",
                       "-v", "file://" + out_.string(), "-E", "-P", (dir_ / "test.ppd").string()}),
              0);
    ASSERT_EQ(runTool({"/usr/sbin/lpadmin", "-h", host_, "-d", "crvtest"}), 0);
  }

  void TearDown() override {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  static void useServer(const std::string& host) {
    ::setenv("CUPS_SERVER", host.c_str(), 1);
    cupsSetServer(nullptr);  // read the environment again
  }

  // An integer attribute of a job as the spooler keeps it.
  int jobAttribute(int job, const char* name) {
    http_t* http =
        httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 3000, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ipp_t* response = cupsDoRequest(http, request, "/");
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_INTEGER);
    int value = a ? ippGetInteger(a, 0) : -1;
    ippDelete(response);
    httpClose(http);
    return value;
  }

  fs::path dir_, out_;
  std::string host_;
  int port_ = 0;
  pid_t server_ = -1;
};

TEST_F(Spooler, ListsThePrinterAndPrintsIntoItsDevice) {
  PrintSpooler s;
  ASSERT_TRUE(s.answers()) << s.error();
  std::vector<PrinterInfo> printers = s.printers();
  ASSERT_EQ(printers.size(), 1u) << s.error();
  EXPECT_EQ(printers[0].name, "crvtest");
  EXPECT_EQ(printers[0].description, "Test printer");
  EXPECT_EQ(printers[0].state, "Idle");
  EXPECT_TRUE(printers[0].isDefault);

  const std::string text = "Hello\r\n\xc3\xa9t\xce\x98\r\n";
  int job = s.print("crvtest", "NOTE.TXT", text, true, 2);
  ASSERT_GT(job, 0) << s.error();
  EXPECT_TRUE(eventually([&] { return read(out_).size() >= text.size(); }));
  EXPECT_EQ(read(out_), text) << "what was printed, byte for byte";
  EXPECT_EQ(jobAttribute(job, "copies"), 2);
}

TEST_F(Spooler, QueuesJobsAndCancelsThem) {
  // A stopped printer keeps its jobs in the queue.
  ASSERT_EQ(runTool({"/usr/sbin/cupsdisable", "-h", host_, "crvtest"}), 0);
  PrintSpooler s;
  int job = s.print("crvtest", "BIG.BIN", std::string(100000, '\x01'), false, 1);
  ASSERT_GT(job, 0) << s.error();
  std::vector<PrintJob> jobs = s.jobs("crvtest");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, job);
  EXPECT_EQ(jobs[0].title, "BIG.BIN");
  EXPECT_GE(jobs[0].size, 98u * 1024);
  EXPECT_EQ(s.printers()[0].state, "Stopped");
  EXPECT_TRUE(s.cancel("crvtest", job)) << s.error();
  EXPECT_TRUE(s.jobs("crvtest").empty());
  EXPECT_FALSE(s.cancel("crvtest", job + 100));
  EXPECT_FALSE(s.error().empty());
}

TEST_F(Spooler, PrintingToAMissingPrinterFails) {
  PrintSpooler s;
  EXPECT_EQ(s.print("nosuch", "X", "x", true, 1), 0);
  EXPECT_NE(s.error().find("Cannot print"), std::string::npos);
}

TEST(PrintSpoolerAbsent, SaysNoServerAnswers) {
  ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(freePort())).c_str(), 1);
  cupsSetServer(nullptr);
  PrintSpooler s;
  EXPECT_FALSE(s.answers());
  EXPECT_NE(s.error().find("No print server answers"), std::string::npos) << s.error();
  EXPECT_TRUE(s.printers().empty());
  EXPECT_EQ(s.print("x", "x", "x", true, 1), 0);
}

}  // namespace
}  // namespace crv
