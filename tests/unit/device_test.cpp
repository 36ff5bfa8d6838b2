/*
 * Checks what the program learns about its device: the language from locale names, the system code
 * and size class, motion readings over time, and native facilities looked up by name. The current
 * DeviceInfo, the supplied readings and the registry are shared by the whole process, so tests
 * that change them put them back at the end. The accelerometer tests move a virtual clock by hand,
 * which makes the number of updates exact.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/config/Config.h"
#include "runtime/core/Loop.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/Locale.h"
#include "runtime/device/NativeRegistry.h"

namespace {

using namespace rt;
using namespace rt::device;

TEST(DeviceLanguage, TagsFromLocaleNames) {
  struct Case {
    const char* locale;
    const char* tag;
  };
  // Encoding and modifier are cut off and the letter case is put right: "ZH_cn.GB2312" gives
  // "zh-CN". Names that hold no usable language, such as "C", "" or "1x_YY", fall back to "en",
  // and "es-419" keeps only its language.
  for (const Case& c : {Case{"de_DE.UTF-8", "de-DE"}, Case{"pt_BR", "pt-BR"}, Case{"fr", "fr"},
                        Case{"sr_RS@latin", "sr-RS"}, Case{"ZH_cn.GB2312", "zh-CN"}, Case{"ast_ES.UTF-8", "ast-ES"},
                        Case{"en_US_POSIX", "en"}, Case{"C", "en"}, Case{"C.UTF-8", "en"}, Case{"POSIX", "en"},
                        Case{"", "en"}, Case{"1x_YY", "en"}, Case{"es-419", "es"}})
    EXPECT_EQ(languageTag(c.locale), c.tag) << c.locale;
}

TEST(DeviceLanguage, FirstSetVariableWins) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* tag;
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty variable counts as unset, so
  // the second case moves on to fr_FR.
  const Case cases[] = {
      {{{"LC_ALL", "it_IT.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}}, "it-IT"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}}, "fr-FR"},
      {{{"LANG", "ja_JP.UTF-8"}}, "ja-JP"},
      {{}, "en"},
  };
  for (const Case& c : cases) {
    auto get = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(languageFromEnvironment(get), c.tag);
  }
}

TEST(DeviceInfoTest, SystemCodeMobileAndTablet) {
  struct Case {
    std::string version;
    int w, h;
    double dpi;
    bool mobile, tablet;
  };
  // Size is the diagonal in pixels divided by the density: 1080 x 2400 has a diagonal of about
  // 2632 pixels, which at 400 dpi makes 6.6 inches. The two flags are independent: the desktop
  // cases are not mobile yet count as tablets by their size.
  const Case cases[] = {
      {"AND 13", 1080, 2400, 400, true, false},  // a 6.6" phone
      {"IOS 17.1", 2048, 2732, 264, true, true},  // a 12.9" tablet
      {"LNX 6.1.0", 1920, 1080, 96, false, true},
      {"WIN 10", 1366, 768, 0, false, true},  // unknown density reads as 96
      {"MAC 14", 2560, 1600, 227, false, true},
  };
  for (const Case& c : cases) {
    DeviceInfo info;
    info.versionText = c.version;
    info.screenWidth = c.w;
    info.screenHeight = c.h;
    info.dpi = c.dpi;
    EXPECT_EQ(info.osCode(), c.version.substr(0, 3));
    EXPECT_EQ(info.isMobile(), c.mobile) << c.version;
    EXPECT_EQ(info.isTablet(), c.tablet) << c.version << " " << info.diagonalInches();
  }
}

TEST(DeviceInfoTest, HeadlessDesktopFactsAndReplacement) {
  Loop loop{true};
  // Has to be set before reset(), so that the facts gathered next see it. LC_ALL outranks the
  // other variables, which keeps the language of the machine running the test out of the result.
  setenv("LC_ALL", "nb_NO.UTF-8", 1);
  DeviceInfo::reset();
  const DeviceInfo& info = DeviceInfo::current();
  EXPECT_EQ(info.osCode(), "LNX");
  EXPECT_FALSE(info.isMobile());
  EXPECT_EQ(info.language, "nb-NO");
  EXPECT_EQ(info.screenWidth, 1280);
  EXPECT_EQ(info.applicationId, config::Config::current().applicationId);
  unsetenv("LC_ALL");

  // A copy, because info refers to the current facts, which set() is about to replace. Facts not
  // changed here stay those of the desktop.
  DeviceInfo phone = info;
  phone.versionText = "AND 14";
  phone.manufacturer = "Android Linux";
  DeviceInfo::set(phone);
  EXPECT_EQ(DeviceInfo::current().osCode(), "AND");
  DeviceInfo::reset();
  EXPECT_EQ(DeviceInfo::current().osCode(), "LNX");
}

// Supplied readings and the supported flag are static, so they outlive each accelerometer.
// TearDown resets them even when an assertion has ended the test early, and the next test starts
// without them.
struct AccelerometerFixture : ::testing::Test {
  Loop loop{true};
  std::vector<AccelerometerReading> got;
  void TearDown() override { Accelerometer::resetSupplied(); }
  // Takes an absolute time, not a step, and then runs what has come due on the loop.
  void advanceTo(double ms) {
    loop.virtualClock()->set(ms);
    loop.runPending();
  }
};

TEST_F(AccelerometerFixture, NotSupportedOnADesktopUntilReadingsAreSupplied) {
  Accelerometer acc;
  EXPECT_FALSE(Accelerometer::isSupported());
  acc.onUpdate([&](const AccelerometerReading& r) { got.push_back(r); });
  advanceTo(500);
  EXPECT_TRUE(got.empty());

  Accelerometer::supply(0.5, 0, -1);
  Accelerometer::supply(-0.25, 1, 0);
  EXPECT_TRUE(Accelerometer::isSupported());
  // Each of the three updates takes one reading from the queue: 0.5 at 550, -0.25 at 600. At 650
  // the queue is empty and the last reading is repeated with the new time.
  for (double t = 550; t <= 650; t += 50) advanceTo(t);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_DOUBLE_EQ(got[0].x, 0.5);
  EXPECT_DOUBLE_EQ(got[0].z, -1);
  EXPECT_DOUBLE_EQ(got[1].x, -0.25);
  EXPECT_DOUBLE_EQ(got[1].y, 1);
  EXPECT_DOUBLE_EQ(got[2].x, -0.25) << "the device holds still after the last reading";
  EXPECT_DOUBLE_EQ(got[2].timeMs, 650);
}

TEST_F(AccelerometerFixture, IntervalAndStop) {
  Accelerometer acc;
  Accelerometer::setSupported(true);
  acc.setRequestedUpdateInterval(100);
  acc.onUpdate([&](const AccelerometerReading& r) { got.push_back(r); });
  Accelerometer::supply(0.1, 0.2, 0.3);
  // Ten steps of 50 ms at an interval of 100 ms give five updates, at 100, 200, 300, 400 and 500.
  for (double t = 50; t <= 500; t += 50) advanceTo(t);
  EXPECT_EQ(got.size(), 5u);
  acc.stop();
  advanceTo(1000);
  EXPECT_EQ(got.size(), 5u);
  Accelerometer::setSupported(false);
  EXPECT_FALSE(Accelerometer::isSupported());
}

TEST_F(AccelerometerFixture, ReadingsGoOnlyToListeningAccelerometersAndStayBounded) {
  Accelerometer idle, listening;
  listening.onUpdate([&](const AccelerometerReading& r) { got.push_back(r); });
  // Ten more than the queue holds, numbered by x from 0. The readings 0 to 9 are pushed out, so
  // the first one delivered has x = 10.
  for (size_t i = 0; i < Accelerometer::kMaxQueued + 10; ++i) Accelerometer::supply(double(i), 0, 0);
  std::vector<AccelerometerReading> idleGot;
  // Starts listening only after the readings were supplied; they went to the other accelerometer
  // alone.
  idle.onUpdate([&](const AccelerometerReading& r) { idleGot.push_back(r); });
  advanceTo(Accelerometer::kDefaultIntervalMs);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(got[0].x, 10) << "the oldest readings were dropped";
  EXPECT_TRUE(idleGot.empty()) << "readings from before its handler are not replayed";
}

TEST(DeviceNativeRegistry, LookupByName) {
  struct Plugin : NativeFacility {
    bool isSupported() const override { return false; }
  };
  auto& reg = NativeRegistry::instance();
  auto app = reg.get<NativeApplication>(NativeRegistry::kApplication);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->applicationId(), config::Config::current().applicationId);

  reg.add("com.promvista.Plugin", std::make_shared<Plugin>());
  EXPECT_TRUE(reg.has("com.promvista.Plugin"));
  EXPECT_FALSE(reg.find("com.promvista.Plugin")->isSupported());
  // The entry exists, but a Plugin is no NativeApplication, so the typed lookup gives null instead
  // of a wrongly cast pointer.
  EXPECT_FALSE(reg.get<NativeApplication>("com.promvista.Plugin")) << "wrong type reads as absent";
  EXPECT_FALSE(reg.has("com.promvista.plugin")) << "names are exact";
  // Adding null removes the entry, which also keeps it from showing up in later tests that use the
  // same registry.
  reg.add("com.promvista.Plugin", nullptr);
  EXPECT_FALSE(reg.has("com.promvista.Plugin"));
}

}  // namespace
