/*
 * Runs the AdMobAsV3 controller against a fake ad network in virtual time and checks when it asks
 * for ads, with which consent tags, and which events the game hears. A test sets the answers in
 * the fixture's fields, calls make() to build the controller and settle() to report consent, then
 * moves time on with frames() or waitMs(). Outcomes are read from two records: events, the
 * controller's own dispatches in order, and the request log, which adRequests() filters. The log,
 * the application state and the interstitial counter are shared by the whole process, so SetUp
 * resets them for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdMobAsV3.h"
#include "extensions/ads/DesktopAdNetwork.h"
#include "runtime/anim/Tween.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Loop.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/display/Stage.h"
#include "runtime/net/RequestLog.h"

namespace ovrilla {
namespace {

using rt::ext::AdKind;

// The controller on the fake network, with consent answers the test sets,
// in virtual time: each frame is 1000/30 ms and one enter-frame.
struct AdMobTest : ::testing::Test {
  // A fresh loop for every case: the clock starts at the application's start.
  std::unique_ptr<rt::Loop> loop;
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(1280, 768);
  std::shared_ptr<rt::ext::FakeAdNetwork> net = std::make_shared<rt::ext::FakeAdNetwork>();
  std::shared_ptr<rt::EventDispatcher> gate = std::make_shared<rt::EventDispatcher>();
  // The consent answers, read by the controller through the callbacks that make() installs. A
  // change counts from the next time the controller asks, without building it again.
  bool open = false, iba = true, coppa = false, coppaEU = false;
  std::string rating;
  std::string rewardedUnit;
  std::vector<std::string> events;
  std::shared_ptr<AdMobAsV3> ads;

  // Also called by hand for each row of the table tests. The controller goes first, before the
  // network and the loop it was built on are replaced. The old loop is destroyed before the new
  // one is made, so two never exist together.
  void SetUp() override {
    ads.reset();
    net = std::make_shared<rt::ext::FakeAdNetwork>();
    loop.reset();
    loop = std::make_unique<rt::Loop>(true);
    // A static counter that outlives each controller; left alone, the limit of eight would carry
    // over from one test to the next.
    AdMobAsV3::interstialShowedUp = 0;
    open = false, iba = true, coppa = false, coppaEU = false;
    rating.clear();
    events.clear();
    rt::net::RequestLog::instance().clear();
    rt::NativeApp::instance().resetForTests();
  }
  void TearDown() override {
    ads.reset();
    rt::NativeApp::instance().resetForTests();
    rt::net::RequestLog::instance().clear();
    rt::device::DeviceInfo::reset();
  }
  void make(const std::string& fallbackRating = "G") {
    AdMobAsV3::Setup s;
    s.network = net;
    s.androidBanner = "ca-app-pub-1111111111111111/2222222222";
    s.androidInterstitial = "ca-app-pub-1111111111111111/3333333333";
    s.testDevices = {"B3EEABB8EE11C2BE770B684D95219ECB", "203DCCE0298B7D5570DEFEF522900168"};
    // Copied here, unlike the answers below, so a test must set rewardedUnit before make().
    s.androidRewarded = rewardedUnit;
    s.contentRating = fallbackRating;
    s.consent.isInit = [this] { return open; };
    s.consent.isIBA = [this] { return iba; };
    s.consent.isCoppa = [this] { return coppa; };
    s.consent.isCoppaEU = [this] { return coppaEU; };
    s.consent.contentRating = [this] { return rating; };
    s.consent.events = gate;
    ads = AdMobAsV3::create(*stage, s);
    for (const char* type : {"SCREEN_DISMISSED", "FAILED_LOAD", "TIMER_ENDED", "SCREEN_PRESENTED", "REWARDED_OPENED",
                             "REWARDED_STARTED", "REWARDED_REWARDED", "REWARDED_CLOSED"})
      ads->on(type, [this, type](rt::Event&) { events.push_back(type); });
  }
  // open is set before the event goes out, so a listener that checks isInit during the dispatch
  // already sees true.
  void settle() {
    open = true;
    gate->dispatchEvent(AdMobAsV3::CONSENT_ACQUIRE);
  }
  // One frame moves the clock, runs what is due, sends the enter-frame and updates the tweens. The
  // second runPending lets work that those two steps made due finish within the same frame.
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      loop->virtualClock()->advance(1000.0 / 30);
      loop->runPending();
      stage->broadcast(rt::events::ENTER_FRAME);
      rt::Tweener::instance().update(loop->nowMs());
      loop->runPending();
    }
  }
  // Rounds down to whole frames and adds one, so the wait is never shorter than asked: 1100 ms
  // gives 33 + 1 = 34 frames, about 1133 ms.
  void waitMs(double ms) { frames(int(ms * 30 / 1000) + 1); }
  std::vector<std::string> adRequests() const {
    std::vector<std::string> out;
    for (const auto& e : rt::net::RequestLog::instance().entries())
      if (e.url.rfind("admob://", 0) == 0) out.push_back(e.url);
    return out;
  }
  // Asks as the play button does and runs the overlay's three seconds.
  void askWithOverlay() {
    ads->showInterstitialAd(true);
    // 90 frames of 1000/30 ms make the three seconds.
    frames(90);
  }
};

// Nine seconds and a request for an ad go by without consent and must leave both logs empty.
// Consent then brings exactly two requests, the initialisation and the first interstitial.
TEST_F(AdMobTest, NothingGoesToTheNetworkBeforeConsent) {
  make();
  waitMs(5000);
  ads->showInterstitialAd(true);
  waitMs(4000);
  EXPECT_TRUE(adRequests().empty());
  EXPECT_TRUE(net->requestLog().entries().empty());
  EXPECT_FALSE(ads->initialized());
  settle();
  ASSERT_EQ(adRequests().size(), 2u);
  EXPECT_EQ(adRequests()[0], "admob://initialize?app=");
  EXPECT_EQ(adRequests()[1].rfind("admob://interstitial?unit=ca-app-pub-1111111111111111/3333333333&", 0), 0u);
}

// The tags follow the answers; the under-age rule wins over the
// child-directed one, and a no to interest-based ads asks for
// non-personalised ads whatever else holds.
TEST_F(AdMobTest, EveryRequestCarriesTheConsentAnswers) {
  struct Case {
    const char* who;
    bool iba, coppa, coppaEU;
    std::string rating;
    const char* query;
  };
  const Case cases[] = {
      {"child of 8", false, true, true, "G", "rating=G&tfcd=0&tfua=1&npa=1"},
      {"child under 13 outside the EU rule", false, true, false, "G", "rating=G&tfcd=1&tfua=0&npa=1"},
      {"teen under the EU age", true, false, true, "PG", "rating=PG&tfcd=0&tfua=1&npa=0"},
      {"grown-up, yes to IBA", true, false, false, "T", "rating=T&tfcd=0&tfua=0&npa=0"},
      {"grown-up, no to IBA", false, false, false, "T", "rating=T&tfcd=0&tfua=0&npa=1"},
      {"no rating in the answers", true, false, false, "", "rating=G&tfcd=0&tfua=0&npa=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // Has to come before the row's answers are assigned, because it puts them back to their
    // defaults.
    SetUp();
    iba = c.iba, coppa = c.coppa, coppaEU = c.coppaEU, rating = c.rating;
    make();
    settle();
    auto requests = adRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Compares everything from the rating to the end, so the order of the tags is checked as well.
    // The last row has no rating of its own and gets the "G" that make() passes as the fallback.
    EXPECT_EQ(requests[1].substr(requests[1].find("rating=")), c.query);
    const auto& sent = net->requestLog().entries().back().request;
    EXPECT_EQ(sent.nonPersonalizedAds, !c.iba);
    EXPECT_EQ(sent.testDeviceIds.size(), 2u);
  }
}

// The fallback here is "G", so a "PG" after the empty answer shows that the adopted rating was
// kept and not replaced by the fallback.
TEST_F(AdMobTest, AnEmptyRatingKeepsTheOneAdoptedBefore) {
  rating = "PG";
  make();
  settle();
  rating = "";
  ads->loadInterstitialAd(false, 0, true);
  EXPECT_EQ(ads->contentRating(), "PG");
  EXPECT_NE(adRequests().back().find("rating=PG"), std::string::npos);
}

// Changed answers (the settings button) reload the waiting interstitial with
// the new tags; the same answers again ask for nothing.
TEST_F(AdMobTest, ChangedAnswersReloadTheInterstitial) {
  iba = false;
  make();
  settle();
  waitMs(200);
  // The initialisation and the first interstitial. The repeated answers leave the count at 2, and
  // the changed one makes it 3.
  ASSERT_EQ(adRequests().size(), 2u);
  gate->dispatchEvent(AdMobAsV3::CONSENT_ACQUIRE);
  EXPECT_EQ(adRequests().size(), 2u);
  iba = true;
  gate->dispatchEvent(AdMobAsV3::CONSENT_ACQUIRE);
  ASSERT_EQ(adRequests().size(), 3u);
  EXPECT_NE(adRequests().back().find("npa=0"), std::string::npos);
}

// The 7-second rule is applied when the overlay ends, not when the ad is asked for: a request at 6
// s passes because the check falls at about 9 s, while one at 2 s is checked at about 5 s and
// fails. In the third row the activation is only about 5 s old by then, although the start is long
// past.
TEST_F(AdMobTest, ThePlayButtonWaitsThreeSecondsThenShowsOrFails) {
  struct Case {
    const char* name;
    double startMs;       // time of the request
    bool fill;
    bool backToForeground;  // an activation 2 s before the request
    bool shown;
  };
  const Case cases[] = {
      {"later than 7 s: the ad", 6000, true, false, true},
      {"within 7 s of the start", 2000, true, false, false},
      {"within 7 s of an activation", 12000, true, true, false},
      {"no fill", 8000, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    events.clear();
    make();
    if (!c.fill) net->setFailure(rt::ext::AdError::NoFill);
    settle();
    if (c.backToForeground) {
      waitMs(c.startMs - 2000);
      rt::NativeApp::instance().setActive(false);
      // Going inactive and active again gives the activation from which the 7 seconds are counted
      // anew.
      rt::NativeApp::instance().setActive(true);
      waitMs(2000);
    } else {
      waitMs(c.startMs);
    }
    // Drops what the first load and the waiting recorded, so the lists below hold only the events
    // of this request.
    events.clear();
    ads->showInterstitialAd(true);
    ASSERT_TRUE(ads->overlay());
    EXPECT_EQ(ads->overlay()->name, "loadingMessageAd");
    // 88 frames are just under three seconds; the 3 that follow pass the 90th, where the countdown
    // ends.
    frames(88);
    EXPECT_TRUE(events.empty()) << "nothing before the three seconds";
    frames(3);
    if (c.shown) {
      EXPECT_TRUE(net->isAdShowing());
      EXPECT_EQ(events, (std::vector<std::string>{"SCREEN_PRESENTED"}));
      EXPECT_EQ(AdMobAsV3::interstialShowedUp, 1);
      ASSERT_TRUE(ads->blackCover());
      EXPECT_TRUE(ads->blackCover()->parent());
      EXPECT_TRUE(net->closeAd());
      frames(2);
      EXPECT_EQ(events.back(), "SCREEN_DISMISSED");
      waitMs(2200);
      EXPECT_FALSE(ads->overlay()) << "the loading screen faded away";
      EXPECT_FALSE(ads->blackCover()->parent()) << "and the cover after it";
    } else {
      EXPECT_FALSE(net->isAdShowing());
      EXPECT_EQ(events, (std::vector<std::string>{"FAILED_LOAD", "TIMER_ENDED"}));
      EXPECT_EQ(AdMobAsV3::interstialShowedUp, 0);
      waitMs(1100);
      EXPECT_FALSE(ads->overlay());
    }
  }
}

// 45 frames before the pause and 44 after it make 89, and the 200 in between do not count, so the
// next frame is the 90th and ends the wait.
TEST_F(AdMobTest, TheOverlayCountsOnlyForegroundFrames) {
  make();
  settle();
  waitMs(8000);
  ads->showInterstitialAd(true);
  frames(45);
  rt::NativeApp::instance().setActive(false);
  frames(200);
  EXPECT_TRUE(events.empty());
  rt::NativeApp::instance().setActive(true);
  frames(44);
  EXPECT_TRUE(events.empty()) << "paused frames do not count";
  frames(1);
  // Back within 7 s of the activation: no ad, the game goes on.
  EXPECT_EQ(events, (std::vector<std::string>{"FAILED_LOAD", "TIMER_ENDED"}));
}

TEST_F(AdMobTest, ALoadErrorEndsTheWaitAtOnce) {
  make();
  net->setFailure(rt::ext::AdError::NetworkError);
  net->setLatencyMs(2000);
  settle();
  waitMs(8000);  // the first load failed
  events.clear();
  net->setLatencyMs(500);
  // Started just before the overlay, with a delay of 500 ms, so that the error arrives while the
  // countdown is still running.
  ads->loadInterstitialAd(false, 0, true);
  ads->showInterstitialAd(true);
  ASSERT_TRUE(ads->overlay());
  waitMs(600);
  // There is no TIMER_ENDED here: the error cuts the wait short, whereas a refusal at the end of
  // the countdown sends both events.
  EXPECT_EQ(events, (std::vector<std::string>{"FAILED_LOAD"}));
  EXPECT_FALSE(ads->overlay()) << "removed at once, without a fade";
  EXPECT_EQ(stage->getChildByName("loadingMessageAd"), nullptr);
  // More than the 90 frames of a full countdown, so one that was still running would show up as a
  // further event.
  frames(100);
  EXPECT_EQ(events.size(), 1u) << "the countdown ended with the overlay";
}

// Eight interstitials a run: the preload after the eighth fails at the limit
// (FAILED_LOAD right after SCREEN_DISMISSED), and the ninth request fails
// after the overlay.
TEST_F(AdMobTest, NoMoreThanEightInARun) {
  make();
  settle();
  waitMs(8000);
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    events.clear();
    askWithOverlay();
    // Carries the countdown safely past its last frame before the ad is closed.
    frames(3);
    ASSERT_TRUE(net->closeAd());
    frames(2);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "SCREEN_PRESENTED");
    EXPECT_EQ(events[1], "SCREEN_DISMISSED");
    if (k == 8) EXPECT_EQ(events, (std::vector<std::string>{"SCREEN_PRESENTED", "SCREEN_DISMISSED", "FAILED_LOAD"}));
    // Lets the loading screen and the cover fade. A round takes less than 7 s and the next ad
    // still shows, so that rule does not count from the previous ad.
    waitMs(2500);
  }
  EXPECT_EQ(AdMobAsV3::interstialShowedUp, 8);
  events.clear();
  askWithOverlay();
  frames(3);
  EXPECT_FALSE(net->isAdShowing());
  EXPECT_EQ(events, (std::vector<std::string>{"FAILED_LOAD", "TIMER_ENDED"}));
}

// A request in the background is dropped in silence, without even a FAILED_LOAD, so a caller
// cannot count on an event for each request.
TEST_F(AdMobTest, NoAdsWhileInTheBackground) {
  make();
  settle();
  waitMs(8000);
  rt::NativeApp::instance().setActive(false);
  ads->showInterstitialAd(true);
  EXPECT_FALSE(ads->overlay());
  EXPECT_TRUE(events.empty()) << "while showAds is off nothing at all happens";
  ads->loadInterstitialAd(true);
  EXPECT_EQ(AdMobAsV3::interstialShowedUp, 0);
}

TEST_F(AdMobTest, RewardedVideosWaitTwoSecondsAfterAnActivation) {
  rewardedUnit = "ca-app-pub-1111111111111111/4444444444";
  make();
  settle();
  EXPECT_NE(adRequests().back().find("admob://rewarded?unit=ca-app-pub-1111111111111111/4444444444&"), std::string::npos);
  waitMs(3000);
  rt::NativeApp::instance().setActive(false);
  rt::NativeApp::instance().setActive(true);
  // Rewarded videos have a shorter rule than interstitials. The first try comes about 1 s after
  // the activation and fails at once; the further 1100 ms bring the second to just over 2 s, and
  // it plays.
  waitMs(1000);
  events.clear();
  ads->showRewardAd();
  EXPECT_EQ(events, (std::vector<std::string>{"FAILED_LOAD"}));
  waitMs(1100);
  events.clear();
  ads->showRewardAd();
  frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"REWARDED_OPENED", "REWARDED_STARTED"}));
  EXPECT_FALSE(ads->didReceiveReward());
  // The reward arrives with the closing of the ad, and REWARDED_REWARDED comes before
  // REWARDED_CLOSED, so a listener for the closing already knows the outcome.
  ASSERT_TRUE(net->closeAd());
  frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"REWARDED_OPENED", "REWARDED_STARTED", "REWARDED_REWARDED",
                                              "REWARDED_CLOSED"}));
  EXPECT_TRUE(ads->didReceiveReward());
  EXPECT_EQ(adRequests().back().rfind("admob://rewarded?", 0), 0u) << "the next one is loaded";
}

// FAILED_LOAD comes straight from the call, with no frame run in between, so the game does not sit
// through the countdown.
TEST_F(AdMobTest, UnsupportedNetworkDoesNothing) {
  net->setSupported(false);
  make();
  settle();
  EXPECT_FALSE(ads->isSupported());
  ads->showInterstitialAd(true);
  EXPECT_EQ(events, (std::vector<std::string>{"FAILED_LOAD"}));
  EXPECT_TRUE(adRequests().empty());
}

// A 50-pixel banner at the bottom of a screen as high as the stage: a
// backing strip 66 high at the bottom edge and the accent strip 8 high
// right above it; hidden and destroyed banners leave no strip behind.
TEST_F(AdMobTest, BannerStripsAndVisibility) {
  rt::device::DeviceInfo d;
  // Equal to the stage height, so screen pixels and stage units agree and the 50-pixel banner
  // needs no scaling in the sums below.
  d.screenHeight = 768;
  rt::device::DeviceInfo::set(d);
  net->behaviour().screenHeightPx = 700;  // a 50-pixel smart banner
  make();
  settle();
  ads->showAdBottom();
  waitMs(200);
  EXPECT_EQ(ads->bannerPosition(), "bottom");
  ASSERT_TRUE(ads->backingStrip() && ads->accentStrip());
  rt::Rect back = ads->backingStrip()->getBounds(stage.get());
  rt::Rect accent = ads->accentStrip()->getBounds(stage.get());
  EXPECT_DOUBLE_EQ(back.height, 66);
  // The backing strip runs from 768 - 66 = 702 down to the bottom edge, and the accent strip from
  // 694 to 702.
  EXPECT_DOUBLE_EQ(back.y + back.height, 768);
  EXPECT_DOUBLE_EQ(accent.height, 8);
  EXPECT_DOUBLE_EQ(accent.y + accent.height, back.y);
  ads->setVisibility(false);
  // Hiding takes the strips off the display list but keeps the objects, so having no parent is the
  // sign of a hidden strip.
  EXPECT_FALSE(ads->backingStrip()->parent());
  ads->setVisibility(true);
  EXPECT_TRUE(ads->backingStrip()->parent());
  ads->destroyAd();
  EXPECT_EQ(ads->bannerPosition(), "");
  // After destroyAd, showing again must not bring the strips back; an empty banner position marks
  // that there is nothing to show.
  ads->setVisibility(true);
  EXPECT_FALSE(ads->backingStrip()->parent()) << "no strips for a destroyed banner";
  EXPECT_FALSE(ads->accentStrip()->parent());
}

}  // namespace
}  // namespace ovrilla
