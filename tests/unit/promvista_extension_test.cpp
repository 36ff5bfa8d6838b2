// The promotion extension's wrapper on the plugin stand-in: one service, the
// package monitor's notices as events, and defaults when the native side fails.
#include <gtest/gtest.h>

#include "extensions/KeyValueStore.h"
#include "extensions/promotion/PromotionPlugin.h"
#include "promvista/extension/Promvista.h"
#include "runtime/core/Loop.h"

namespace {

using ovrilla::extension::PackageManagerEvent;
using ovrilla::extension::Promvista;

// The service and its context are static and outlive a single test. Both are cleared before and
// after every test, and the fake gets a fresh key-value store, so no identifier or listener is
// carried over.
struct Wrapper : ::testing::Test {
  rt::Loop loop{true};
  std::shared_ptr<rt::ext::FakePromotionPlugin> fake =
      std::make_shared<rt::ext::FakePromotionPlugin>(std::make_shared<rt::ext::MemoryKeyValueStore>());
  void SetUp() override {
    // The old service has to go first, since service() keeps returning the existing one and would
    // not take up the new fake.
    Promvista::dispose();
    Promvista::setContext(fake);
  }
  void TearDown() override {
    Promvista::dispose();
    Promvista::setContext(nullptr);
  }
};

TEST_F(Wrapper, PackageMonitorNoticesBecomeEvents) {
  auto& p = Promvista::service();
  std::vector<std::optional<std::string>> removed;
  std::vector<std::string> errors;
  p.addEventListener(PackageManagerEvent::PACKAGE_REMOVED, rt::listen([&](rt::Event& e) {
                       removed.push_back(static_cast<PackageManagerEvent&>(e).packageName);
                     }));
  p.addEventListener("error", rt::listen([&](rt::Event& e) {
                       errors.push_back(static_cast<ovrilla::extension::ExtensionErrorEvent&>(e).text);
                     }));
  ASSERT_TRUE(fake->watchesPackages());  // the listener started the native watch
  fake->sendPackageRemoved("com.ovrilla.example.TentTrail");
  fake->sendError("the native side broke");
  // The loop is run before the vectors are read, so that notices passed on through it have reached
  // the listeners.
  loop.runPending();
  EXPECT_EQ(removed, (std::vector<std::optional<std::string>>{"com.ovrilla.example.TentTrail"}));
  EXPECT_EQ(errors, (std::vector<std::string>{"the native side broke"}));
}

TEST_F(Wrapper, FailingNativeCallsGiveTheDefaults) {
  auto& p = Promvista::service();
  EXPECT_EQ(p.version(), "1.0.119");
  EXPECT_EQ(p.implementation(), "desktop");
  const std::string id = p.uniqueId();
  EXPECT_TRUE(rt::ext::LocalPromotionPlugin::looksLikeUuid(id));
  EXPECT_EQ(p.uniqueId(), id);
  fake->setCallsFail(true);
  EXPECT_EQ(p.nativeVersion(), "0");
  EXPECT_EQ(p.implementation(), "unknown");
  // The identifier was read successfully twice above and still comes back empty, so the wrapper
  // does not fall back on an earlier value.
  EXPECT_EQ(p.uniqueId(), "");
}

TEST_F(Wrapper, OneServiceAndNoneWithoutAContext) {
  auto& first = Promvista::service();
  EXPECT_EQ(&Promvista::service(), &first);
  // While the service exists, a second wrapper cannot be constructed directly either.
  EXPECT_THROW(Promvista{fake}, std::runtime_error);
  Promvista::dispose();
  Promvista::setContext(nullptr);
  EXPECT_THROW(Promvista::service(), std::runtime_error);
  // The failed request just above must not leave a service behind.
  EXPECT_FALSE(Promvista::hasService());
}

}  // namespace
