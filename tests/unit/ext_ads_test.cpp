/*
 * Drives the ad networks through loading, showing and closing, and compares the events their
 * listeners receive. Time is virtual: a test asks for something, moves the loop's clock and runs
 * the loop, and only then looks at the events, since they are delivered from the loop and not from
 * inside the call. Most life-cycle cases share one parameterised test over the fake network, with
 * each case giving a script and the exact list of events it must leave. Further tests cover
 * refused loads, the request log in memory and on disk, banner heights, and the presenters that
 * put a test ad on a stage or close it by timer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <unistd.h>

#include "extensions/ads/DesktopAdNetwork.h"
#include "extensions/ads/StageAdPresenter.h"
#include "extensions/ui/PanelParts.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Stage.h"

namespace {
using namespace rt::ext;

// What a listener saw, as "kind:event" words ("interstitial:error(3)").
std::string word(const AdEvent& e) {
  std::string w = std::string(toText(e.kind)) + ":" + toText(e.type);
  if (e.type == AdEventType::Error) w += "(" + std::to_string(e.errorCode) + ")";
  if (e.type == AdEventType::Rewarded) w += "(" + std::to_string(e.rewardAmount) + " " + e.rewardType + ")";
  return w;
}

struct AdsFixture : ::testing::Test {
  // True selects the virtual clock that advance() moves. The network is not handed this loop, so
  // the loop is declared first: it exists before the network and outlives it.
  rt::Loop loop{true};
  FakeAdNetwork net;
  std::vector<std::string> seen;

  AdsFixture() { net.initialize("app-id"); }

  // The listener holds a bare pointer to the fixture, so no event may reach it once the fixture is
  // gone.
  AdListener record() {
    return [this](const AdEvent& e) { seen.push_back(word(e)); };
  }
  // Moves virtual time in frame steps, running the loop at each.
  void advance(double ms) {
    // Steps of 10 ms, so an amount that is no multiple of 10 is rounded up: 25 moves the clock by
    // 30.
    for (double t = 0; t < ms; t += 10) {
      loop.virtualClock()->advance(10);
      loop.runPending();
    }
    // One more pass without moving time, for work that the last step put in the queue.
    loop.runPending();
  }
};

using Words = std::vector<std::string>;

struct OrderCase {
  // Becomes the last part of the test's name, where the test library accepts only letters, digits
  // and underscores.
  const char* name;
  std::function<void(AdsFixture&)> play;
  // Compared as a whole, so an extra, missing or swapped event fails the case.
  Words expected;
};

// Each case runs on a fixture of its own, so a failure or reward set on the network by one case
// does not carry over to the next.
class AdEventOrder : public AdsFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(AdEventOrder, FollowsTheAdsLife) {
  GetParam().play(*this);
  EXPECT_EQ(seen, GetParam().expected);
}

// Returns the ad once its load has been answered, whether with success or with the failure the
// case set beforehand. The 200 ms have to cover the latency the fake has by default.
std::shared_ptr<FullScreenAd> loaded(AdsFixture& f, AdKind kind) {
  auto ad = kind == AdKind::Rewarded ? f.net.createRewarded("unit") : f.net.createInterstitial("unit");
  ad->setListener(f.record());
  // True means only that the request was accepted. A failed load also starts this way and reports
  // its error later as an event.
  EXPECT_TRUE(ad->load(AdRequest{}));
  f.advance(200);
  return ad;
}

INSTANTIATE_TEST_SUITE_P(
    Fake, AdEventOrder,
    ::testing::Values(
        OrderCase{"InterstitialShownAndClosed",
                  [](AdsFixture& f) {
                    auto ad = loaded(f, AdKind::Interstitial);
                    EXPECT_TRUE(ad->show());
                    f.advance(50);
                    EXPECT_TRUE(f.net.closeAd());
                    f.advance(50);
                    EXPECT_FALSE(ad->isLoaded());  // used up by showing
                  },
                  {"interstitial:loaded", "interstitial:opened", "interstitial:closed"}},
        OrderCase{"FailureGivesItsCodeAndNothingToShow",
                  [](AdsFixture& f) {
                    // Has to be set before loaded() makes its request. The code of this error is
                    // the 2 in the expected word.
                    f.net.setFailure(AdError::NetworkError);
                    auto ad = loaded(f, AdKind::Interstitial);
                    // A refused show adds no event of its own: the load error stays the only
                    // entry.
                    EXPECT_FALSE(ad->show());
                    f.advance(50);
                    EXPECT_FALSE(f.net.isAdShowing());
                  },
                  {"interstitial:error(2)"}},
        OrderCase{"TapInsideTheAdLeavesTheApplication",
                  [](AdsFixture& f) {
                    auto ad = loaded(f, AdKind::Interstitial);
                    ad->show();
                    f.advance(50);
                    // The tap reports leaving the application but does not end the ad; it still
                    // takes closeAd() to get the closed event.
                    EXPECT_TRUE(f.net.tapOpenAd());
                    f.advance(50);
                    f.net.closeAd();
                    f.advance(50);
                  },
                  {"interstitial:loaded", "interstitial:opened", "interstitial:leftApplication",
                   "interstitial:closed"}},
        OrderCase{"RewardedGrantsItsRewardBeforeClosing",
                  [](AdsFixture& f) {
                    // Set before the ad is loaded and shown, so that the reward event carries
                    // these values and reads "5 coins".
                    f.net.behaviour().rewardAmount = 5;
                    f.net.behaviour().rewardType = "coins";
                    auto ad = loaded(f, AdKind::Rewarded);
                    ad->show();
                    f.advance(50);
                    f.net.closeAd();
                    f.advance(50);
                  },
                  {"rewarded:loaded", "rewarded:opened", "rewarded:videoStarted", "rewarded:rewarded(5 coins)",
                   "rewarded:closed"}},
        OrderCase{"ANewerLoadReplacesTheOneInFlight",
                  [](AdsFixture& f) {
                    auto ad = f.net.createInterstitial("unit");
                    ad->setListener(f.record());
                    ad->load(AdRequest{});
                    // Too short for the first load to be answered, otherwise "loaded" would head
                    // the list.
                    f.advance(50);
                    // Makes the two loads tell apart: the first would have succeeded, the second
                    // ends with code 3. The 300 ms that follow leave time for both answers, so a
                    // surviving first one would show up as an extra word.
                    f.net.setFailure(AdError::NoFill);
                    ad->load(AdRequest{});  // the first answer must not arrive
                    f.advance(300);
                  },
                  {"interstitial:error(3)"}},
        OrderCase{"NextLoadFromTheClosedHandler",
                  [](AdsFixture& f) {
                    auto ad = f.net.createInterstitial("unit");
                    // The ad keeps its listener, so a listener that held the ad strongly would
                    // form a cycle and neither would be freed.
                    std::weak_ptr<FullScreenAd> weak = ad;
                    ad->setListener([&f, weak](const AdEvent& e) {
                      f.seen.push_back(word(e));
                      // The ad must already count as used up when its closed event arrives, or
                      // this load from inside the handler would be refused. The lock succeeds
                      // because the case still holds the ad.
                      if (e.type == AdEventType::Closed) EXPECT_TRUE(weak.lock()->load(AdRequest{}));
                    });
                    ad->load(AdRequest{});
                    f.advance(200);
                    ad->show();
                    f.advance(50);
                    f.net.closeAd();
                    // Long enough for the closing and for the answer to the load it starts, which
                    // gives the second "loaded".
                    f.advance(200);
                  },
                  {"interstitial:loaded", "interstitial:opened", "interstitial:closed", "interstitial:loaded"}},
        OrderCase{"BannerLoadsAndReportsATap",
                  [](AdsFixture& f) {
                    auto banner = f.net.createBanner("unit");
                    banner->setListener(f.record());
                    EXPECT_FALSE(banner->show());  // nothing loaded yet
                    banner->load(AdRequest{});
                    f.advance(200);
                    EXPECT_TRUE(banner->show());
                    EXPECT_TRUE(f.net.tapBanner());
                    f.advance(50);
                    // A destroyed banner can still be called: show and hide answer false, and
                    // there is no banner left to tap.
                    banner->destroy();
                    EXPECT_FALSE(banner->show());
                    EXPECT_FALSE(banner->hide());
                    EXPECT_FALSE(f.net.tapBanner());
                  },
                  {"banner:loaded", "banner:opened", "banner:leftApplication", "banner:closed"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST_F(AdsFixture, EventsNeverArriveInsideTheCallThatCausedThem) {
  // Even with no latency the answer waits for the next run of the loop, so a caller can finish its
  // own work after load() before its listener is called.
  net.setLatencyMs(0);
  auto ad = net.createInterstitial("unit");
  ad->setListener(record());
  ad->load(AdRequest{});
  EXPECT_TRUE(seen.empty());
  loop.runPending();
  ASSERT_EQ(seen, Words{"interstitial:loaded"});
  ad->show();
  // Still the one "loaded" word: show() queues its event in the same way.
  EXPECT_EQ(seen.size(), 1u);
  loop.runPending();
  EXPECT_EQ(seen.back(), "interstitial:opened");
}

TEST_F(AdsFixture, LoadAnswersAfterTheSetLatency) {
  net.setLatencyMs(1500);
  auto ad = net.createInterstitial("unit");
  ad->setListener(record());
  ad->load(AdRequest{});
  // The clock stands at 1400, short of the 1500 set; the next 200 take it to 1600 and past the
  // answer.
  advance(1400);
  EXPECT_TRUE(seen.empty());
  advance(200);
  EXPECT_EQ(seen, Words{"interstitial:loaded"});
}

TEST(AdNetworkRefusals, LoadsThatCannotStartAreRefusedAndNotLogged) {
  // Built by hand because the fixture initializes its network at once, and the first check needs
  // one that is not initialized yet.
  rt::Loop loop(true);
  FakeAdNetwork net;
  auto early = net.createInterstitial("unit");
  EXPECT_FALSE(early->load(AdRequest{}));  // before initialize
  net.initialize("app");
  EXPECT_FALSE(net.createInterstitial("")->load(AdRequest{}));
  EXPECT_FALSE(net.createBanner("")->load(AdRequest{}));
  // Three loads were refused by now and none left an entry; the single one comes from
  // initialize().
  ASSERT_EQ(net.requestLog().entries().size(), 1u);
  EXPECT_EQ(net.requestLog().entries()[0].event, "initialize");

  FakeAdNetwork absent;
  // On an unsupported platform initialize() has no effect, and loads are refused as they are
  // before it.
  absent.setSupported(false);
  absent.initialize("app");
  EXPECT_FALSE(absent.isInitialized());
  EXPECT_FALSE(absent.isInterstitialSupported());
  EXPECT_FALSE(absent.createInterstitial("unit")->load(AdRequest{}));
}

TEST(AdRequestLog, RecordsEveryRequestWithItsFlagsInTheLogAndTheFile) {
  rt::Loop loop(true);
  // The process id keeps test processes that run side by side from writing to the same file.
  auto path = std::filesystem::temp_directory_path() / ("ext_ads_log_" + std::to_string(::getpid()) + ".jsonl");
  std::filesystem::remove(path);
  FakeAdNetwork net;
  net.requestLog().setFile(path.string());
  std::vector<std::string> lines;
  int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  net.initialize("ca-app-pub-0000000000000000~0000000000");
  AdRequest request;
  request.maxAdContentRating = "G";
  request.tagForUnderAgeOfConsent = true;
  request.nonPersonalizedAds = true;
  request.testDeviceIds = {"0123456789ABCDEF0123456789ABCDEF"};
  // The ad is a temporary and the loop is not run in this test, so the request has to be recorded
  // during load() itself and not when an answer arrives.
  net.createInterstitial("ca-app-pub-1/2")->load(request);
  net.createBanner("ca-app-pub-1/3")->load(AdRequest{});
  // Taken out before the first assertion that can leave the test, since the sink refers to the
  // local list of lines.
  rt::removeLogSink(sink);
  net.requestLog().setFile("");

  // One line each for initialize, the interstitial and the banner, in that order. Other log output
  // may follow, hence at least three.
  ASSERT_GE(lines.size(), 3u);
  // The log line gives only the number of test devices, while the file lists their ids.
  EXPECT_NE(lines[1].find("request interstitial unit=ca-app-pub-1/2 maxAdContentRating=G childDirected=false "
                          "underAgeOfConsent=true nonPersonalized=true testDevices=1"),
            std::string::npos)
      << lines[1];

  std::ifstream in(path);
  std::vector<nlohmann::json> written;
  // The file holds one JSON object per line; a line that does not parse throws and fails the test.
  for (std::string line; std::getline(in, line);) written.push_back(nlohmann::json::parse(line));
  std::filesystem::remove(path);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0]["event"], "initialize");
  EXPECT_EQ(written[1]["kind"], "interstitial");
  EXPECT_EQ(written[1]["maxAdContentRating"], "G");
  EXPECT_EQ(written[1]["tagForUnderAgeOfConsent"], true);
  EXPECT_EQ(written[1]["tagForChildDirectedTreatment"], false);
  EXPECT_EQ(written[1]["nonPersonalizedAds"], true);
  EXPECT_EQ(written[1]["testDeviceIds"][0], "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(written[2]["kind"], "banner");
  // The banner was requested with an untouched AdRequest, so these are the defaults: rating "T"
  // and personalized ads allowed.
  EXPECT_EQ(written[2]["maxAdContentRating"], "T");
  EXPECT_EQ(written[2]["nonPersonalizedAds"], false);
}

TEST(AdRequestLog, UnwritableFileKeepsTheRecordInMemory) {
  rt::Loop loop(true);
  FakeAdNetwork net;
  // The directory does not exist, so the file cannot be opened. Neither this call nor the later
  // record may fail because of it.
  net.requestLog().setFile("/nonexistent-dir/ads.jsonl");
  net.initialize("app");
  EXPECT_EQ(net.requestLog().entries().size(), 1u);
}

TEST(SmartBanner, HeightFollowsTheScreenClass) {
  struct Case {
    int screenHeight, bannerHeight;
  } cases[] = {{320, 32}, {400, 32}, {401, 50}, {720, 50}, {721, 90}, {1536, 90}};
  for (auto c : cases) EXPECT_EQ(smartBannerSize(2048, c.screenHeight), (PixelSize{2048, c.bannerHeight})) << c.screenHeight;
}

TEST(DesktopAdNetwork, ShowsATestAdOnTheStageUntilItsCloseButtonIsPressed) {
  rt::Loop loop(true);
  auto stage = std::make_shared<rt::Stage>();
  auto game = std::make_shared<rt::Container>();
  stage->addChild(game);
  // The presenter is given a function and not the stage itself, so it can ask for the stage when
  // it needs it.
  DesktopAdNetwork net(std::make_shared<StageAdPresenter>([&] { return stage.get(); }));
  net.initialize("app");
  std::vector<std::string> seen;
  auto ad = net.createInterstitial("unit");
  ad->setListener([&](const AdEvent& e) { seen.push_back(word(e)); });
  ad->load(AdRequest{});
  // A hundred steps of 10 ms, one second in all, to get past the desktop network's load time.
  for (int i = 0; i < 100; ++i) {
    loop.virtualClock()->advance(10);
    loop.runPending();
  }
  ASSERT_EQ(seen, Words{"interstitial:loaded"});
  ASSERT_TRUE(ad->show());
  loop.runPending();

  auto shown = stage->child<rt::Container>(StageAdPresenter::kAdName);
  ASSERT_TRUE(shown);
  EXPECT_EQ(stage->getChildIndex(shown.get()), stage->numChildren() - 1);  // on top of the game
  EXPECT_EQ(labelText(*shown->getChildByName("heading")), "Test ad");
  auto close = shown->child<rt::Container>(StageAdPresenter::kCloseName);
  ASSERT_TRUE(close);

  // A press on the backdrop does not close it; the close button does.
  stage->pointerDownAt({20, 700});
  stage->pointerUpAt({20, 700});
  loop.runPending();
  EXPECT_EQ(seen.back(), "interstitial:opened");
  // The button's own origin turned into stage coordinates, so the press hits it wherever the
  // layout puts it.
  rt::Point at = close->localToGlobal({0, 0});
  stage->pointerDownAt(at);
  stage->pointerUpAt(at);
  loop.runPending();
  EXPECT_EQ(seen, (Words{"interstitial:loaded", "interstitial:opened", "interstitial:closed"}));
  // Closing also takes the ad's container off the stage, which gives the game its input back.
  EXPECT_FALSE(stage->getChildByName(StageAdPresenter::kAdName));
}

TEST(DesktopAdNetwork, HeadlessPresenterClosesTheAdAfterItsDelay) {
  rt::Loop loop(true);
  // This presenter draws nothing and closes the ad 500 ms after it is shown.
  DesktopAdNetwork net(std::make_shared<NullAdPresenter>(500));
  net.initialize("app");
  std::vector<std::string> seen;
  auto ad = net.createRewarded("unit");
  ad->setListener([&](const AdEvent& e) { seen.push_back(word(e)); });
  ad->load(AdRequest{});
  loop.virtualClock()->advance(DesktopAdNetwork::kLoadMs);
  loop.runPending();
  ASSERT_TRUE(ad->show());
  // The delay counts from show(), so at 499 the ad is still up; the one millisecond after that
  // completes the 500.
  loop.virtualClock()->advance(499);
  loop.runPending();
  EXPECT_EQ(seen.back(), "rewarded:videoStarted");
  loop.virtualClock()->advance(1);
  loop.runPending();
  // The first run fires the closing timer, and this second one delivers events that the timer put
  // in the queue.
  loop.runPending();
  EXPECT_EQ(seen, (Words{"rewarded:loaded", "rewarded:opened", "rewarded:videoStarted", "rewarded:rewarded(1 reward)",
                         "rewarded:closed"}));
}

TEST(StageAdPresenter, ANewAdClosesTheOneStillUp) {
  rt::Loop loop(true);
  rt::Stage stage;
  StageAdPresenter presenter([&] { return &stage; });
  std::vector<std::string> closed;
  presenter.showFullScreenAd("first", [&] { closed.push_back("first"); });
  // Kept so that the test can check, after the second ad is up, that the first has really left the
  // stage.
  auto first = presenter.current();
  presenter.showFullScreenAd("second", [&] { closed.push_back("second"); });
  // The loop has not run in between, so the first ad's callback is called during the second
  // showFullScreenAd() itself.
  EXPECT_EQ(closed, std::vector<std::string>{"first"});
  EXPECT_FALSE(first->stage());
  ASSERT_EQ(stage.numChildren(), 1);
  EXPECT_EQ(labelText(*presenter.current()->getChildByName("kind")), "second");
}

TEST(StageAdPresenter, WithoutAStageTheAdClosesByItself) {
  rt::Loop loop(true);
  // Stands for a game with no stage at the moment. The caller must still get its closed callback,
  // or it would wait for good.
  StageAdPresenter presenter([] { return static_cast<rt::Stage*>(nullptr); });
  int closed = 0;
  presenter.showFullScreenAd("Test interstitial", [&] { ++closed; });
  loop.runPending();
  // Running the loop without moving the clock does not close the ad; the callback comes only once
  // the delay has passed, and exactly once.
  EXPECT_EQ(closed, 0);
  loop.virtualClock()->advance(StageAdPresenter::kNoStageCloseMs);
  loop.runPending();
  EXPECT_EQ(closed, 1);
}

}  // namespace
