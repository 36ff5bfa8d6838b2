// GameRoot on the game's own art, headless in virtual time, with an ad
// controller that counts its interstitial requests: the play button and the
// replay gate ask for one, go on once when it is dismissed or fails, and the
// gate asks only on its even arrivals.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdController.h"
#include "game_root_fixture.h"
#include "runtime/display/Event.h"
#include "runtime/display/RasterStore.h"
#include "runtime/display/RasterWarmup.h"

namespace {

using ovrilla::GameRoot;

// An ad controller as the root reaches it: supported, answering each
// interstitial request with the event the test chooses, a frame later.
struct FakeAds : ovrilla::AdController {
  int requests = 0;
  std::string answer = "FAILED_LOAD";
  bool isSupported() const override { return true; }
  void setVisibility(bool) override {}
  void destroyAd() override {}
  void showInterstitialAd(bool) override {
    ++requests;
    rt::Loop::current().setTimeout(100, [this] {
      rt::Event e(answer);
      dispatchEvent(e);
    });
  }
};

struct Shell : GameRootRun {
  std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();

  void SetUp() override {
    startGame();
    if (root) root->adMob = ads;
  }

  void click(const std::string& child) {
    auto c = root->getChildByName(child);
    ASSERT_TRUE(c) << child;
    rt::MouseEvent e(rt::events::CLICK, true, 0, 0);
    c->dispatchEvent(e);
  }
};

TEST_F(Shell, PlayButtonWaitsForTheInterstitialAndGoesOnOnce) {
  for (const char* answer : {"FAILED_LOAD", "SCREEN_DISMISSED"}) {
    SCOPED_TRACE(answer);
    ads->answer = answer;
    root->gotoAndStop("startpage");
    const int before = ads->requests;
    click("playbut");
    EXPECT_EQ(ads->requests, before + 1);
    EXPECT_EQ(root->preloaderActive.toInt(), 1);
    EXPECT_EQ(root->currentLabel(), "startpage");  // held until the ad answers
    ASSERT_TRUE(runUntil("menupage1", 30));
    EXPECT_EQ(root->preloaderActive.toInt(), 0);
    // The other event coming late finds nothing to continue.
    rt::Event late(std::string(answer) == "FAILED_LOAD" ? "SCREEN_DISMISSED" : "FAILED_LOAD");
    root->gotoAndStop("page2");
    ads->dispatchEvent(late);
    EXPECT_EQ(root->currentLabel(), "page2");
  }
}

TEST_F(Shell, ReplayGateAsksOnItsEvenArrivals) {
  const int before = ads->requests;
  std::vector<int> asked;
  for (int arrival = 1; arrival <= 4; ++arrival) {
    const int r = ads->requests;
    root->gotoAndStop("empty");
    asked.push_back(ads->requests - r);
    ASSERT_TRUE(runUntil("menupage1", 30)) << "arrival " << arrival;
  }
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(ads->requests - before, 2);
  EXPECT_EQ(root->admobAdsCounter, 4);
}

// Every screen that may follow another is a frame of the root's art with
// pictures to draw ahead (a renamed label would leave its arrival to draw
// them all on the frame), and the level select warms the levels open to the
// child, the newest first.
TEST_F(Shell, TheScreensDrawnAheadAreTheRootsAndHavePictures) {
  startGame();
  auto& warm = rt::RasterWarmup::instance();
  warm.setEnabled(true);
  rt::RasterStore::shared().setWarmThreads(1);
  std::vector<std::string> screens = {""};
  for (const auto& [label, frame] : root->labels()) screens.push_back(label);
  for (int half : {0, 1}) {
    root->checkNum1 = half;
    for (const auto& from : screens)
      for (const auto& next : root->screensAfter(from)) {
        SCOPED_TRACE(from + " -> " + next);
        EXPECT_GT(root->frameOfLabel(next), 0);
        EXPECT_GT(warm.warmFrame(*root, next), 0);
      }
  }
  warm.setEnabled(false);
  rt::RasterStore::shared().clear();
  const struct {
    int levelNum;
    std::vector<std::string> scenes;
  } cases[] = {{0, {"page2"}}, {1, {"page3", "page2"}}, {2, {"page1", "page3", "page2"}}, {3, {"page1", "page3", "page2"}}};
  for (const auto& c : cases) {
    root->levelNum = c.levelNum;
    EXPECT_EQ(root->screensAfter("menupage1"), c.scenes) << "levelNum " << c.levelNum;
  }
  root->checkNum1 = 0;
  EXPECT_EQ(root->screensAfter("page3"), (std::vector<std::string>{"empty", "menupage1"})) << "level 1 ends";
  root->checkNum1 = 1;
  EXPECT_EQ(root->screensAfter("page3"), std::vector<std::string>{"page4"}) << "level 2 goes on";
  EXPECT_EQ(root->screensAfter("startpage"), std::vector<std::string>{"menupage1"});
  EXPECT_EQ(root->screensAfter(""), std::vector<std::string>{"startpage"});
}

}  // namespace
