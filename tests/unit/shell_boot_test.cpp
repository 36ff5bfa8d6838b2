// The boot gate: its singletons, the wait for the advertising identifier
// (with its three-second limit), the one-frame wait, the two ways consent
// settles, the limited-ad-tracking rule, and the platform facts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "extensions/advertising/AdvertisingId.h"
#include "privacy/ConsentConversions.h"
#include "privacy/PrivacyPolicy.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/NativeRegistry.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/Folders.h"
#include "shell/boot/AdId.h"
#include "shell/boot/BootUp.h"
#include "shell/boot/Platform.h"

namespace {

namespace fs = std::filesystem;
using ovrilla::AdId;
using ovrilla::BootUp;
using ovrilla::PrivacyPolicy;
using rt::ext::AdvertisingIdAnswer;
using rt::ext::FakeAdvertisingIdService;

// Returns the exception's text, or "(no error)" when nothing was thrown, so a guard that fails to
// throw shows up as an unequal text.
std::string errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Collects log lines for as long as it lives. `lines` is declared before `sink` so that it exists
// before the first line can arrive, and the sink holds `this`, so the object must stay where it
// was made.
struct LogCapture {
  std::vector<std::string> lines;
  int sink = rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); });
  ~LogCapture() { rt::removeLogSink(sink); }
  bool has(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// A stage with the root and its progress bar, a consent store in a temporary
// folder, and a scriptable identifier service.
struct BootGate : ::testing::Test {
  // The process id keeps test processes that run side by side out of each other's folder. Tests
  // within one process share it, which is why SetUp empties it first.
  fs::path dir = fs::temp_directory_path() / ("ovrilla-boot-" + std::to_string(::getpid()));
  rt::LocalStore store;
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<rt::Container> root = std::make_shared<rt::Container>();
  std::shared_ptr<rt::MovieClip> bar = std::make_shared<rt::MovieClip>(3);
  std::shared_ptr<FakeAdvertisingIdService> service = std::make_shared<FakeAdvertisingIdService>();
  std::shared_ptr<BootUp> gate;
  std::vector<bool> acquired;  // isInit as each CONSENT_ACQUIRE listener saw it
  // This is the current loop, not one made for the fixture, so the helpers move time on from
  // wherever it stands and never set it to a fixed value.
  rt::Loop& loop = rt::Loop::current();
  LogCapture log;

  void SetUp() override {
    BootUp::reset();
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(store.open(dir.string()));
    rt::platform::setDataDir((dir / "app").string());
    stage->addChild(root);
    bar->name = "bar_content";
    root->addChild(bar);
    // Frame 2 is a starting point the gate has to change: when consent first settles it puts the
    // bar back on frame 1, and the tests look for that.
    bar->gotoAndStop(2);
  }
  void TearDown() override {
    BootUp::reset();
    rt::platform::setDataDir("");
    store.close();
    fs::remove_all(dir);
  }

  // Consent given in an earlier run, with the document that run stored.
  void agreeEarlier(rt::StoredMap values) {
    // The map is passed by value, so adding the agreement does not change the caller's copy.
    values["int_agree"] = 1;
    store.setValue(PrivacyPolicy::RECORD, PrivacyPolicy::KEY_LEVEL, values);
    store.setValue(PrivacyPolicy::RECORD, PrivacyPolicy::KEY_DEFAULT_SETTINGS,
                   "btnMainConsent.scaleX:'0', popup_group{ popup_age:{ btn_ok:{ onPress:'goto=game; ' } } }");
  }
  // Makes the gate (adding it to the root unless told not to).
  void boot(bool addToRoot = true) {
    // The policy keeps a plain pointer to the fixture's store, and it is set before the gate is
    // made so that consent is read from the temporary folder.
    PrivacyPolicy::INS().store = &store;
    gate = BootUp::init({root, 1280, 768, service});
    // Listening after `init` is early enough even when the service answers from within it, because
    // consent waits for an enter-frame on stage.
    gate->on(BootUp::CONSENT_ACQUIRE, [this](rt::Event&) { acquired.push_back(BootUp::instance().isInit()); });
    if (addToRoot) root->addChild(gate);
  }
  // Runs only the loop and sends no enter-frame, so an identifier can arrive here but consent
  // cannot start.
  void runFor(double ms) {
    loop.virtualClock()->advance(ms);
    loop.runPending();
  }
  // The loop runs before the enter-frame, so an answer that is due arrives first and the gate can
  // act on it in the same frame. The clock does not move.
  void frame() {
    loop.runPending();
    stage->broadcast(rt::events::ENTER_FRAME);
  }
};

TEST_F(BootGate, SingletonGuards) {
  struct Case {
    const char* what;
    std::function<void()> fn;
    const char* error;
  };
  const Case before[] = {
      {"BootUp::instance", [] { BootUp::instance(); }, "Call init method first"},
      {"AdId::instance", [] { AdId::instance(); }, "Call init method first"},
      {"BootUp without token", [] { BootUp gate(nullptr, {}); }, "Instantiate with init() first"},
      {"AdId without token", [] { AdId id(nullptr, nullptr, 3000); }, "Instantiate with init() first"},
  };
  // These run before `boot`, while neither singleton exists.
  for (const auto& c : before) EXPECT_EQ(errorOf(c.fn), c.error) << c.what;

  // With no answer the request stays open, so the checks below see a gate that is still waiting.
  service->neverAnswer();
  boot();
  EXPECT_EQ(BootUp::init({root, 1280, 768, service}), gate);
  AdId::init(service);
  EXPECT_EQ(&BootUp::instance(), gate.get());
  EXPECT_EQ(service->requests(), 1);  // one fetcher, one request
  EXPECT_TRUE(service->initialized());
  EXPECT_TRUE(AdId::isSupported());
  // A construction without the token still fails once the instances exist.
  EXPECT_EQ(errorOf([] { BootUp gate(nullptr, {}); }), "Instantiate with init() first");
}

TEST_F(BootGate, ConsentStartsOnTheFirstFrameAfterTheIdentifierOnStage) {
  service->setSupported(false);
  boot(/*addToRoot=*/false);
  EXPECT_FALSE(AdId::isSupported());
  EXPECT_TRUE(AdId::instance().answered());  // answered from within init
  EXPECT_FALSE(gate->advertiserId().has_value());
  // The answer is already there, but running the loop alone does not start consent.
  loop.runPending();
  EXPECT_FALSE(gate->consentStarted());

  frame();  // off stage: no enter-frame for the gate
  EXPECT_FALSE(gate->consentStarted());
  root->addChild(gate);
  frame();
  EXPECT_TRUE(gate->consentStarted());
  frame();  // the definitions request fails (no server): the fallback closes the forms
  // The listener sees `isInit()` as false because the gate sends the event before it marks itself
  // open. A listener must not rely on `isInit()` during the first event.
  EXPECT_EQ(acquired, std::vector<bool>{false});
  frame();
  EXPECT_EQ(acquired.size(), 1u);  // the start ran once

  // A supported service that answers later: frames before the answer do nothing.
  BootUp::reset();
  // The gate is made a second time in this test, so the events of the first one are cleared away.
  acquired.clear();
  service = std::make_shared<FakeAdvertisingIdService>();
  service->answerAfter(100, {"id-1", false});
  boot();
  for (int i = 0; i < 2; ++i) frame();
  EXPECT_FALSE(gate->consentStarted());
  // The answer arrives and the identifier can be read, yet consent still waits for the next
  // enter-frame.
  runFor(100);
  EXPECT_EQ(gate->advertiserId(), std::optional<std::string>("id-1"));
  EXPECT_FALSE(gate->consentStarted());
  frame();
  EXPECT_TRUE(gate->consentStarted());
}

TEST_F(BootGate, WithoutStoredConsentTheFallbackOpensTheGateAtOnce) {
  service->setSupported(false);
  // The bar starts hidden and on frame 2, so finding it visible on frame 1 afterwards proves that
  // the gate reset it.
  bar->setVisible(false);
  boot();
  // The first frame starts consent and asks for the definitions; the second delivers the failure,
  // and the fallback closes the forms.
  frame();
  frame();  // the definitions request fails (no server)
  EXPECT_EQ(acquired, std::vector<bool>{false});
  EXPECT_TRUE(gate->isInit());
  EXPECT_TRUE(gate->isIBA());
  EXPECT_FALSE(gate->isCoppa());
  EXPECT_FALSE(gate->isCoppaEU());
  // The stored rating is null, as the log line below shows, and the getter turns that into an
  // empty text.
  EXPECT_EQ(gate->getContentRating(), "");
  EXPECT_TRUE(bar->visible());
  EXPECT_EQ(bar->currentFrame(), 1);
  EXPECT_TRUE(log.has("[BootUp] consent settled: int_iba=1 int_age=null str_country=null int_agree=null "
                      "int_coppa=0 int_coppa_eu=0 int_parental_check=0 int_callback=0 int_btn_consent=null "
                      "str_content_rating=null"));

  auto& pp = PrivacyPolicy::INS();
  EXPECT_EQ(pp.popupSize, 1.19);
  EXPECT_EQ(pp.btnConfigSize, 0.75);
  EXPECT_EQ(pp.btnConfigBorder, -12);
  EXPECT_TRUE(pp.btnConfigMagnetCorner);
  EXPECT_FALSE(pp.show_EUbar);
  EXPECT_EQ(pp.parent(), root);
  // Definitions arriving from a server hide the progress bar until the forms close.
  ASSERT_TRUE(pp.severStringLoaded);
  // Calls the policy's hook directly, as no server is there to send definitions.
  pp.severStringLoaded();
  EXPECT_FALSE(bar->visible());
}

TEST_F(BootGate, StoredConsentOpensOnTheEnterFrameAfterTheIdentifier) {
  agreeEarlier({{"int_iba", 1}, {"int_coppa", 1}, {"int_coppa_eu", 0}, {"str_content_rating", "T"}});
  // Even a delay of 0 goes through the loop, unlike the unsupported service, which is answered
  // within `init`.
  service->answerAfter(0, {"id-2", false});
  boot();
  EXPECT_FALSE(gate->isInit());  // the answer comes from the loop
  // One frame is enough here. Stored consent settles in the enter-frame that starts it, while the
  // fallback needs a second frame for its failed request.
  frame();  // the answer, then the enter-frame it waits for
  EXPECT_EQ(acquired, std::vector<bool>{false});
  EXPECT_TRUE(gate->isInit());
  EXPECT_TRUE(gate->isIBA());
  EXPECT_TRUE(gate->isCoppa());
  EXPECT_FALSE(gate->isCoppaEU());
  EXPECT_EQ(gate->getContentRating(), "T");
  EXPECT_EQ(bar->currentFrame(), 1);
  EXPECT_TRUE(log.has("int_agree=1"));
}

// A limit on tracking overrides whatever was stored and writes 0 to `int_iba`. Without a limit the
// stored value stays as it is: 1 allows interest-based ads, 0 and null do not. The fallback sets 1
// by itself, so a user with no stored consent gets true unless tracking is limited.
TEST_F(BootGate, LimitedAdTrackingTurnsInterestBasedAdsOff) {
  struct Case {
    const char* what;
    bool agreed;
    std::optional<int> storedIba;
    bool limited;
    bool isIBA;
    const char* ibaAfter;
  };
  const Case cases[] = {
      {"agreed to ads", true, 1, false, true, "1"},
      {"refused ads", true, 0, false, false, "0"},
      {"never asked", true, std::nullopt, false, false, "null"},
      {"agreed, tracking limited", true, 1, true, false, "0"},
      {"never asked, tracking limited", true, std::nullopt, true, false, "0"},
      {"fallback", false, std::nullopt, false, true, "1"},
      {"fallback, tracking limited", false, std::nullopt, true, false, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BootUp::reset();
    // Removes what an earlier case stored; otherwise the fallback rows would find an agreement and
    // never reach the fallback.
    store.remove(PrivacyPolicy::RECORD);
    if (c.agreed) {
      rt::StoredMap values;
      // "Never asked" means the key is missing, which is not the same as a stored 0.
      if (c.storedIba) values["int_iba"] = *c.storedIba;
      agreeEarlier(values);
    }
    service = std::make_shared<FakeAdvertisingIdService>();
    service->answerAfter(0, {"id-3", c.limited});
    boot();
    // Two frames cover both ways: stored consent settles in the first, the fallback in the second.
    frame();
    frame();
    ASSERT_TRUE(gate->isInit());
    EXPECT_EQ(gate->trackingLimited(), c.limited);
    EXPECT_EQ(gate->isIBA(), c.isIBA);
    // `isIBA()` is false for both 0 and null, so the value itself is compared to tell a refusal
    // from a question never asked.
    EXPECT_EQ(ovrilla::consent::toText(PrivacyPolicy::INS().getGlobalValue("int_iba")), c.ibaAfter);
  }
}

TEST_F(BootGate, ClosingTheFormsAgainResendsAndLeavesTheBarAlone) {
  service->setSupported(false);
  boot();
  frame();
  frame();
  ASSERT_EQ(acquired.size(), 1u);
  // Puts the bar in a state the gate would not choose, so any touch by the second closing would
  // show.
  bar->gotoAndStop(3);
  bar->setVisible(false);
  auto& pp = PrivacyPolicy::INS();
  pp.setGlobalValue("int_iba", 0);
  // Closes the forms by hand with a changed answer, as when a user reopens the settings and
  // refuses ads.
  pp.allFormsClosedFun();
  // The event is sent a second time, and now its listener sees a gate that is already open.
  EXPECT_EQ(acquired, (std::vector<bool>{false, true}));
  EXPECT_FALSE(gate->isIBA());
  EXPECT_EQ(bar->currentFrame(), 3);
  EXPECT_FALSE(bar->visible());
}

TEST_F(BootGate, AnIdentifierThatNeverComesIsGivenUpAfterThreeSeconds) {
  service->neverAnswer();
  boot();
  // Stops one millisecond short of the limit. The `frame()` that follows does not move the clock,
  // so the gate must still be waiting.
  runFor(AdId::ANSWER_WAIT_MS - 1);
  frame();
  EXPECT_FALSE(AdId::instance().answered());
  EXPECT_TRUE(AdId::isSupported());
  EXPECT_FALSE(gate->consentStarted());
  // The last millisecond ends the wait. Giving up counts as an answer without an identifier, and
  // from then on the service is reported as unsupported.
  runFor(1);
  EXPECT_TRUE(AdId::instance().answered());
  EXPECT_FALSE(AdId::isSupported());
  EXPECT_TRUE(log.has("[AdId] no identifier answer in time"));
  frame();
  frame();
  ASSERT_TRUE(gate->isInit());
  EXPECT_FALSE(gate->advertiserId().has_value());
  EXPECT_FALSE(gate->trackingLimited());
  // No limit on tracking is known without an answer, so the fallback's 1 stands.
  EXPECT_TRUE(gate->isIBA());

  // The answer that finally comes changes nothing.
  int received = 0;
  AdId::addEventListener(AdId::IDFA_RECEIVED, rt::listen([&](rt::Event&) { ++received; }));
  // The fake still holds the open request and can deliver to it. The late answer carries the
  // tracking limit, so accepting it would turn interest-based ads off; the checks below show that
  // neither the identifier nor the limit gets through.
  ASSERT_TRUE(service->answerPending({"late-id", true}));
  loop.runPending();
  frame();
  EXPECT_EQ(received, 0);
  EXPECT_FALSE(AdId::instance().id().has_value());
  EXPECT_FALSE(AdId::instance().trackingEnabled());
  EXPECT_FALSE(gate->advertiserId().has_value());
  EXPECT_TRUE(gate->isIBA());
  EXPECT_EQ(acquired.size(), 1u);
  EXPECT_TRUE(log.has("[AdId] identifier answer after the wait ended; ignored"));
}

TEST_F(BootGate, AnAnswerInTimeStopsTheWait) {
  // 2999 is one millisecond inside the limit of three seconds.
  service->answerAfter(2999, {"id-4", true});
  boot();
  runFor(2999);
  EXPECT_EQ(AdId::instance().id(), std::optional<std::string>("id-4"));
  // This returns the second value of the answer, the same flag that the gate reports as
  // `trackingLimited()`. True here therefore goes with interest-based ads being off.
  EXPECT_TRUE(AdId::instance().trackingEnabled());
  // Runs well past the limit to show that the wait was cancelled and does not report a missing
  // answer later.
  runFor(5000);
  EXPECT_FALSE(log.has("no identifier answer in time"));
  EXPECT_FALSE(log.has("id-4"));  // the identifier itself is never logged
}

TEST(BootPlatform, FactsFromTheRuntime) {
  struct Case {
    const char* version;
    const char* os;
    bool mobile;
  };
  // The system is the part of the version text before the space. Only LNX, WIN and MAC count as
  // not mobile, so an empty version text gives an empty system and is taken as mobile.
  const Case cases[] = {
      {"LNX 6.1.0", "LNX", false}, {"WIN 10", "WIN", false}, {"MAC 14.2", "MAC", false},
      {"AND 14", "AND", true},     {"IOS 17.1", "IOS", true}, {"", "", true},
  };
  auto& registry = rt::device::NativeRegistry::instance();
  // Kept so that the application can be put back after the check that removes it.
  auto app = registry.find(rt::device::NativeRegistry::kApplication);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    rt::device::DeviceInfo info;
    info.versionText = c.version;
    // The device facts have to be set before the Platform is made, since its fields are checked
    // right after construction.
    rt::device::DeviceInfo::set(info);
    LogCapture log;
    ovrilla::Platform p;
    EXPECT_EQ(p.platformOS, c.os);
    EXPECT_EQ(p.mobile, c.mobile);
    EXPECT_EQ(p.nativeApp, app != nullptr);
    EXPECT_TRUE(log.has("[Platform] os " + std::string(c.os)));
  }
  registry.remove(rt::device::NativeRegistry::kApplication);
  EXPECT_FALSE(ovrilla::Platform().nativeApp);
  // The registry and the device facts are shared by the whole process, so both are restored for
  // the tests that run later.
  registry.add(rt::device::NativeRegistry::kApplication, app);
  rt::device::DeviceInfo::reset();
}

}  // namespace
