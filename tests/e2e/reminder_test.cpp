// The desktop's reminder as the DOS clock enters an appointment's hour: the
// box with the slot's text and a tone, once, gone at a key; and nothing at
// all without the setting.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

// The diary holds "Dentist" at 9 a.m. on 4 February 1992, and the DOS clock
// reads a few seconds before that hour.
class ReminderWorld : public test::DesktopWorld {
 public:
  explicit ReminderWorld(const std::string& remind) {
    std::string record(600, '\0');
    record.replace(100, 50, "Dentist" + std::string(43, ' '));
    put("crv310/data/CRV310.APP", record);
    put("crv310/data/CRV310.NDX", "33637,1\r\n");
    fs::create_directories(base() / "cfg" / "corvelle");
    std::ofstream(base() / "cfg" / "corvelle" / "corvelle.ini")
        << "[drive C]\npath = " << (base() / "c").string()
        << "\n[state]\ndir = " << (base() / "state").string() << "\n[scheduler]\n"
        << remind << "\n";
    std::tm at{};
    at.tm_year = 1992 - 1900;
    at.tm_mon = 1;
    at.tm_mday = 4;
    at.tm_hour = 8;
    at.tm_min = 59;
    at.tm_sec = 57;
    std::ofstream(base() / "state" / "dos-clock")
        << static_cast<long long>(timegm(&at)) - std::time(nullptr) << "\n";
  }
  // The settings file, not the environment, maps the drives here.
  test::PtyProgram::Options settingsOptions() const {
    test::PtyProgram::Options o;
    o.env = {"XDG_CONFIG_HOME=" + (base() / "cfg").string(), "TZ=UTC"};
    return o;
  }
};

// The DOS clock on the date line reads this ("8:59:5", "9:00:0").
bool clockReads(test::PtyProgram& p, const std::string& time, int timeoutMs = 5000) {
  return p.waitFor([&] { return p.text(2).find(time) != std::string::npos; }, timeoutMs);
}

bool showsReminder(const test::PtyProgram& p) {
  for (int r = 3; r <= 24; ++r)
    if (p.text(r).find("Reminder: 9:00 a.m.") != std::string::npos) return true;
  return false;
}

TEST(ReminderE2E, ShownOnceAsTheHourBegins) {
  ReminderWorld world("remind = on");
  test::PtyProgram p("crv10", world.settingsOptions());
  test::waitForDesktop(p);
  ASSERT_TRUE(clockReads(p, "8:59:5")) << p.dump();
  EXPECT_FALSE(showsReminder(p)) << "before its hour\n" << p.dump();
  const int bells = p.screen().bells();
  ASSERT_TRUE(p.waitFor([&] { return showsReminder(p); }, 8000)) << p.dump();
  EXPECT_NE(p.dump().find("Dentist"), std::string::npos) << p.dump();
  EXPECT_GT(p.screen().bells(), bells) << "the tone";

  p.send("q");
  ASSERT_TRUE(p.waitFor([&] { return !showsReminder(p); })) << p.dump();
  p.drain(2500);
  EXPECT_FALSE(showsReminder(p)) << "shown a second time\n" << p.dump();
  EXPECT_TRUE(clockReads(p, "9:00:0", 0)) << p.dump();
}

TEST(ReminderE2E, NothingWithoutTheSetting) {
  ReminderWorld world("");
  test::PtyProgram p("crv10", world.settingsOptions());
  test::waitForDesktop(p);
  ASSERT_TRUE(clockReads(p, "8:59:5")) << p.dump();
  ASSERT_TRUE(clockReads(p, "9:00:0", 8000)) << p.dump();
  p.drain(500);
  EXPECT_FALSE(showsReminder(p)) << p.dump();
}

}  // namespace
}  // namespace crv
