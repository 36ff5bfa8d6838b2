/*
 * Checks how a configuration is built up in layers: built-in defaults, then a JSON text, then
 * environment variables, and last settle(), which brings base addresses into their final form or
 * falls back to the built-in ones. The tests on Config start from a fresh Config::defaults(),
 * apply some of these steps and compare fields, so a later layer is seen to win and a bad value to
 * leave the earlier one standing. The order matters, since settle() works on whatever the layers
 * before it left. The last test covers the reader that supplies the file's text.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "runtime/config/AssetText.h"
#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/json/Json.h"

namespace {

using namespace rt::config;

// Gives overlayEnvironment() its variables without touching the real environment. The lookup from
// get() captures this and hands out pointers into the map's strings, so the Env has to outlive it.
// A name not in the map yields nullptr, which differs from a variable set to "".
struct Env {
  std::map<std::string, std::string> values;
  std::function<const char*(const char*)> get() const {
    return [this](const char* name) -> const char* {
      auto it = values.find(name);
      return it == values.end() ? nullptr : it->second.c_str();
    };
  }
};

TEST(Config, ShippedFileHoldsWellFormedProductionValues) {
  auto text = readAssetText("config/ovrilla.json");
  ASSERT_TRUE(text) << "config/ovrilla.json under " << assetRoot();
  Config c = Config::defaults();
  ASSERT_TRUE(c.overlayJson(*text, "config/ovrilla.json"));
  c.settle();
  // rfind with start 0 can match only at the very beginning, so this is a prefix test.
  for (const std::string& base : {c.publisherBase, c.promvistaBase})
    EXPECT_EQ(base.rfind("https://", 0), 0u) << base;
  EXPECT_TRUE(std::regex_match(c.promvistaKey, std::regex("[0-9a-f]{32}"))) << c.promvistaKey;
  const std::regex unit("ca-app-pub-[0-9]{16}/[0-9]{10}");
  for (const std::string& id : {c.admob.androidBanner, c.admob.androidInterstitial, c.admob.androidRewarded,
                                c.admob.iosBanner, c.admob.iosInterstitial, c.admob.iosRewarded})
    EXPECT_TRUE(std::regex_match(id, unit)) << id;
  ASSERT_EQ(c.admob.testDevices.size(), 2u);
  for (const std::string& id : c.admob.testDevices)
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-Fa-f]{32}"))) << id;
  // The file and the built-in values agree, so a missing file changes nothing.
  Config d = Config::defaults();
  // The defaults must be settled too: settle() rewrites slashes at the end of base addresses, and
  // a settled value could otherwise differ from an unsettled one by that alone.
  d.settle();
  EXPECT_EQ(c.publisherBase, d.publisherBase);
  EXPECT_EQ(c.promvistaKey, d.promvistaKey);
  EXPECT_EQ(c.admob.testDevices, d.admob.testDevices);
}

TEST(Config, FileThenEnvironmentOverlayTheDefaults) {
  Config c = Config::defaults();
  ASSERT_TRUE(c.overlayJson(R"({"promvistaKey": "00112233445566778899aabbccddeeff",
                               "admob": {"iosBanner": "ca-app-pub-1111111111111111/2222222222",
                                         "testDevices": ["AA", "BB", "CC"]}})",
                            "test"));
  EXPECT_EQ(c.promvistaKey, "00112233445566778899aabbccddeeff");
  EXPECT_EQ(c.admob.iosBanner, "ca-app-pub-1111111111111111/2222222222");
  EXPECT_EQ(c.admob.testDevices, (std::vector<std::string>{"AA", "BB", "CC"}));
  EXPECT_EQ(c.admob.androidBanner, Config::defaults().admob.androidBanner) << "absent members keep their value";

  // Each variable here overrides either the text above or a default, except the last one, whose
  // empty value must not wipe out the built-in id.
  Env env{{{"OVRILLA_PUBLISHER_BASE", "http://127.0.0.1:8123"},
           {"OVRILLA_PROMVISTA_BASE", "http://127.0.0.1:8124/pv"},
           {"OVRILLA_PROMVISTA_GAME_KEY", "ffeeddccbbaa99887766554433221100"},
           {"OVRILLA_ADMOB_APP_ID", "ca-app-pub-1111111111111111~3333333333"},
           {"OVRILLA_ADMOB_ANDROID_INTERSTITIAL", "ca-app-pub-1111111111111111/4444444444"},
           {"OVRILLA_ADMOB_TEST_DEVICES", " D1 ,D2,, "},
           {"OVRILLA_ADMOB_IOS_REWARDED", ""}}};
  c.overlayEnvironment(env.get());
  c.settle();
  EXPECT_EQ(c.publisherBase, "http://127.0.0.1:8123");
  // The two bases settle differently: this one gains a closing slash, while publisherBase is kept
  // without one.
  EXPECT_EQ(c.promvistaBase, "http://127.0.0.1:8124/pv/");
  EXPECT_EQ(c.promvistaKey, "ffeeddccbbaa99887766554433221100");
  EXPECT_EQ(c.admob.iosAppId, "ca-app-pub-1111111111111111~3333333333");
  EXPECT_EQ(c.admob.androidInterstitial, "ca-app-pub-1111111111111111/4444444444");
  // " D1 ,D2,, " splits at the commas into " D1 ", "D2", "" and " "; trimming and dropping the
  // empty parts leaves D1 and D2. The list replaces AA, BB, CC from the text instead of adding to
  // it.
  EXPECT_EQ(c.admob.testDevices, (std::vector<std::string>{"D1", "D2"}));
  EXPECT_EQ(c.admob.iosRewarded, Config::defaults().admob.iosRewarded) << "an empty variable is unset";
}

TEST(Config, BaseAddressesMustBeHttpsOffThisMachine) {
  struct Case {
    std::string base;
    bool accepted;
  };
  const Case cases[] = {
      {"https://consent.example.com", true},   {"HTTPS://consent.example.com", true},
      {"http://127.0.0.1:9000", true},         {"http://localhost/x", true},
      {"http://[::1]:9000/", true},            {"http://consent.example.com", false},
      {"http://127.0.0.1.evil.com/", false},   {"http://localhost@evil.com/", false},
      {"ftp://127.0.0.1/", false},             {"https://", false},
      {"consent.example.com", false},          {"", false},
      {"https://h.example/p?x=1", false},      {"https://h.example/p?", false},
      {"https://h.example/p#top", false},      {"https://user:pw@h.example", false},
      {"http://127.3.2.1:9000", true},         {"http://127.0.0.1x/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Config::acceptableBase(c.base), c.accepted) << c.base;
    Config cfg = Config::defaults();
    cfg.publisherBase = c.base + "/";
    cfg.settle();
    if (c.accepted)
      EXPECT_NE(cfg.publisherBase.back(), '/') << c.base;
    else
      EXPECT_EQ(cfg.publisherBase, Config::defaults().publisherBase) << c.base;
  }
}

TEST(Config, BrokenOrMistypedFileKeepsBuiltInValues) {
  std::vector<std::string> lines;
  // The sink writes into the local vector by reference, so it must be removed before the vector
  // goes out of scope. Each line is copied, as a string_view owns nothing.
  int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  Config c = Config::defaults();
  EXPECT_FALSE(c.overlayJson("{\"promvistaKey\": ", "config/ovrilla.json"));
  // Well-formed JSON counts as success even when members have the wrong type; those are refused
  // one by one. A single number spoils the whole device list, so "A" is not taken over either.
  EXPECT_TRUE(c.overlayJson(R"({"promvistaKey": 5, "admob": {"testDevices": ["A", 7]}})", "config/ovrilla.json"));
  rt::removeLogSink(sink);
  Config d = Config::defaults();
  EXPECT_EQ(c.promvistaKey, d.promvistaKey);
  EXPECT_EQ(c.admob.testDevices, d.admob.testDevices);
  std::string all;
  for (auto& l : lines) all += l + "\n";
  EXPECT_NE(all.find("[Config] config/ovrilla.json: JSON error at line 1"), std::string::npos) << all;
  EXPECT_NE(all.find("'promvistaKey' should be text"), std::string::npos) << all;
  EXPECT_NE(all.find("'admob.testDevices' should be a list of texts"), std::string::npos) << all;
}

// The parents' gate is on unless the publisher turns it off; a value that is
// no yes or no leaves it as it was.
TEST(Config, ParentsGateSwitch) {
  struct Case {
    std::string json;
    const char* variable;  // nullptr: unset
    bool gate;
  };
  // The variable is applied after the JSON, so "1" turns a gate back on that the text had turned
  // off. "maybe" leaves the text's false in place, and neither the text "no" nor the number 0
  // counts as a JSON boolean.
  const Case cases[] = {
      {"{}", nullptr, true},
      {R"({"parentsGate": false})", nullptr, false},
      {R"({"parentsGate": "no"})", nullptr, true},
      {R"({"parentsGate": 0})", nullptr, true},
      {R"({"parentsGate": true})", "0", false},
      {R"({"parentsGate": false})", "1", true},
      {R"({"parentsGate": false})", "maybe", false},
      {"{}", "", true},
  };
  for (const Case& k : cases) {
    Config c = Config::defaults();
    ASSERT_TRUE(c.overlayJson(k.json, "test"));
    Env env;
    // A std::string cannot be assigned from nullptr; leaving the name out of the map makes the
    // lookup report it as unset.
    if (k.variable) env.values["OVRILLA_PARENTS_GATE"] = k.variable;
    c.overlayEnvironment(env.get());
    EXPECT_EQ(c.parentsGate, k.gate) << k.json << " / " << (k.variable ? k.variable : "unset");
  }
  EXPECT_EQ(Config::defaults().admob.contentRating, "G");
}

TEST(Config, AssetPathsStayInsideTheRoot) {
  // "config/../../x" starts inside the root but climbs one level above it, so looking at the first
  // part of a path would not be enough.
  for (const char* bad : {"", "/etc/passwd", "../secret", "config/../../x"}) EXPECT_FALSE(readAssetText(bad)) << bad;
  EXPECT_FALSE(readAssetText("config/no-such-file.json"));
}

}  // namespace
