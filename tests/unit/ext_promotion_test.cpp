/*
 * Exercises the promotion plugin in its desktop and fake forms. Identifier tests pass one
 * in-memory store from plugin to plugin, so each new plugin object plays the part of another run
 * of the program. Notice tests build a loop first, register a status listener, trigger notices and
 * then run the loop, because notices reach the listener from the loop and not from the sending
 * call. Time is the loop's virtual clock, so a long wait costs nothing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "extensions/promotion/PromotionPlugin.h"
#include "runtime/core/Loop.h"

namespace {
using namespace rt::ext;

TEST(PromotionPlugin, DeviceIdIsMadeOnceAndKeptAcrossRuns) {
  auto store = std::make_shared<MemoryKeyValueStore>();
  std::string first;
  {
    LocalPromotionPlugin run1(store);
    auto id = run1.deviceUniqueId(PromotionPlugin::kVendor);
    ASSERT_TRUE(id);
    EXPECT_TRUE(LocalPromotionPlugin::looksLikeUuid(*id)) << *id;
    // Index 14 is the first character of the third group: 8 digits, a hyphen, 4 digits and a
    // hyphen come before it.
    EXPECT_EQ((*id)[14], '4');  // a random (version 4) identifier
    EXPECT_EQ(run1.deviceUniqueId("vendor"), id);
    // Copied out of the block so it can be compared once run1 is gone and just the store remains.
    first = *id;
  }
  LocalPromotionPlugin run2(store);
  EXPECT_EQ(run2.deviceUniqueId("vendor"), first);
  // Another device (another store) gets its own.
  LocalPromotionPlugin elsewhere(std::make_shared<MemoryKeyValueStore>());
  EXPECT_NE(elsewhere.deviceUniqueId("vendor"), first);
  // An unknown kind gives an empty result, even though the store already holds a vendor
  // identifier.
  EXPECT_FALSE(run2.deviceUniqueId("advertising"));
}

TEST(PromotionPlugin, DamagedOrUnstorableIdsAreHandled) {
  auto store = std::make_shared<MemoryKeyValueStore>();
  LocalPromotionPlugin plugin(store);
  auto kept = plugin.deviceUniqueId("vendor");
  // What was kept is damaged between runs.
  const char* key = "promvista.deviceUniqueId.vendor";
  // Proves the key above is the one the plugin uses; otherwise the damage below would land on an
  // unrelated entry and the test would show nothing.
  ASSERT_EQ(store->getText(key), kept);
  store->setText(key, "not-an-id");
  LocalPromotionPlugin next(store);
  auto fresh = next.deviceUniqueId("vendor");
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(LocalPromotionPlugin::looksLikeUuid(*fresh));
  // A third plugin on the same store returns the replacement, so it was written back and not
  // merely held in memory.
  EXPECT_EQ(LocalPromotionPlugin(store).deviceUniqueId("vendor"), fresh);

  // A full disk: the identifier still holds for the whole run.
  auto full = std::make_shared<MemoryKeyValueStore>();
  full->setFailWrites(true);
  LocalPromotionPlugin onFull(full);
  auto a = onFull.deviceUniqueId("vendor");
  ASSERT_TRUE(a);
  EXPECT_EQ(onFull.deviceUniqueId("vendor"), a);
}

TEST(PromotionPlugin, UuidShapeCheck) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"0f8fad5b-d9cb-469f-a165-70867728950e", true},
               {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
               {"0f8fad5b-d9cb-469f-a165-70867728950", false},
               {"0f8fad5bxd9cb-469f-a165-70867728950e", false},
               {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
               {"", false}};
  // The refused texts are one digit short, have an x where the first hyphen belongs, end in g,
  // which is no hex digit, or are empty. Upper and lower case are both accepted.
  for (auto c : cases) EXPECT_EQ(LocalPromotionPlugin::looksLikeUuid(c.text), c.ok) << c.text;
}

TEST(PromotionPlugin, DesktopSendsNoPackageNotices) {
  rt::Loop loop(true);
  LocalPromotionPlugin desktop(nullptr);
  EXPECT_TRUE(desktop.isSupported());
  EXPECT_EQ(desktop.nativeVersion(), "1.0.0");
  EXPECT_EQ(desktop.implementation(), "desktop");
  int statuses = 0;
  desktop.setStatusListener([&](const PromotionStatus&) { ++statuses; });
  EXPECT_TRUE(desktop.addEventListener(PromotionPlugin::kPackageRemoved));
  // Only names the plugin knows can be watched; the return value tells the caller which case it
  // met.
  EXPECT_FALSE(desktop.addEventListener("something:else"));
  loop.virtualClock()->advance(60000);
  loop.runPending();
  EXPECT_EQ(statuses, 0);
}

TEST(PromotionPlugin, FakeSendsNoticesOnlyWhileWatchedAndFromTheLoop) {
  rt::Loop loop(true);
  FakePromotionPlugin fake(nullptr);
  std::vector<PromotionStatus> seen;
  fake.setStatusListener([&](const PromotionStatus& s) { seen.push_back(s); });
  // A status listener alone is not enough: the package event must also be added, or the notice is
  // refused and false comes back.
  EXPECT_FALSE(fake.sendPackageRemoved("com.example.game"));  // nobody asked to watch
  fake.addEventListener(PromotionPlugin::kPackageRemoved);
  // The quotes in the name check that the JSON text is escaped; the parse below would throw or
  // give another name if they were pasted in raw.
  EXPECT_TRUE(fake.sendPackageRemoved("com.example.\"odd\""));
  fake.sendError("native side broke");
  // Both notices are still queued here. They arrive in sending order once the loop runs.
  EXPECT_TRUE(seen.empty());
  loop.runPending();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, "packagemanager:packageremoved");
  EXPECT_EQ(nlohmann::json::parse(seen[0].level).at("packageName"), "com.example.\"odd\"");
  EXPECT_EQ(seen[1].code, "extension:error");
  EXPECT_EQ(seen[1].level, "native side broke");

  fake.setCallsFail(true);
  EXPECT_FALSE(fake.nativeVersion());
  EXPECT_FALSE(fake.implementation());
  EXPECT_FALSE(fake.deviceUniqueId("vendor"));
}

TEST(PromotionPlugin, ListenerThatThrowsDoesNotStopTheLoop) {
  rt::Loop loop(true);
  FakePromotionPlugin fake(nullptr);
  fake.setStatusListener([](const PromotionStatus&) { throw std::runtime_error("bad handler"); });
  fake.sendError("x");
  bool after = false;
  // Posted behind the failing notice, so it runs only if the loop carries on after the exception.
  loop.post([&] { after = true; });
  EXPECT_NO_THROW(loop.runPending());
  EXPECT_TRUE(after);
}

}  // namespace
