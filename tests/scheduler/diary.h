// A home drive C: in a fresh temporary directory with c:\crv.cfg naming it
// and the data directory CRV310\DATA, for the scheduler's file tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scheduler/appfiles.h"
#include "tests/support/fixture.h"

namespace crv::test {

class Diary {
 public:
  explicit Diary(bool dataDir = true, const std::string& config = "C\r\n") {
    if (dataDir) std::filesystem::create_directories(dataHost());
    drives.put('C', "CRV.CFG", config);
  }

  std::string dataHost() const { return drives.host('C', "CRV310/DATA"); }
  std::string configPath() const { return drives.host('C', "CRV.CFG"); }
  std::string appPath() const { return dataHost() + "/CRV310.APP"; }
  std::string ndxPath() const { return dataHost() + "/CRV310.NDX"; }
  std::string sparePath() const { return dataHost() + "/CRV310.$$$"; }
  std::string besidePath() const { return dataHost() + "/CRV310.$$R"; }

  std::string app() const { return get(appPath()); }
  std::string ndx() const { return get(ndxPath()); }
  bool exists(const std::string& host) const { return std::filesystem::exists(host); }

  static void put(const std::string& host, const std::string& content) {
    std::ofstream(host, std::ios::binary) << content;
  }
  static std::string get(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A record as the file holds it, with the slots given filled in.
  static std::string record(std::initializer_list<std::pair<int, const char*>> slots) {
    DayRecord day;
    for (auto [slot, text] : slots) StoreSlot(day, slot, text);
    return std::string(reinterpret_cast<const char*>(day.slots.data()), kRecordBytes);
  }

  TestMachine t;
  TestDrives drives{t, "C"};
};

}  // namespace crv::test
