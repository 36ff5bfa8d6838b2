/*
 * Checks when the rating service asks for a rating, what each answer leads to and what is kept
 * between runs. The service combines launch, event and day counts with earlier answers, keeps them
 * in a key-value store and shows its dialog through a presenter. Building a second service on the
 * same store stands for a restart. The fixture supplies the time and the page opener as callbacks,
 * so tests move the date by changing a number and read opened pages from a list. Dialog answers
 * need the loop to run before their effects are checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extensions/rating/LocalRatingService.h"
#include "runtime/core/Loop.h"

namespace {
using namespace rt::ext;

// One day in seconds, 86400, the unit of the fixture's clock.
constexpr int64_t kDay = 24 * 60 * 60;

// The loop is the first member, so it is built before the store and presenter and destroyed after
// them. Store and presenter are shared with each service a test makes, which lets them outlive any
// one service.
struct RatingFixture : ::testing::Test {
  rt::Loop loop{true};
  std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
  std::shared_ptr<ScriptedRatingPresenter> presenter = std::make_shared<ScriptedRatingPresenter>(0);
  int64_t now = 1'700'000'000;
  std::vector<std::string> opened;
  std::vector<std::string> events;

  RatingConfig config(const std::string& version = "1.0", InstallerStore installer = InstallerStore::GooglePlay) {
    RatingConfig c;
    c.version = version;
    c.ownApplicationId = "com.example.ovrilla";
    c.store = installer;
    // Reads the fixture's member at each call, so a change to now also moves the time for services
    // that already exist. The callbacks hold this, so a service must not outlive the fixture.
    c.nowSeconds = [this] { return now; };
    c.openUrl = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    return c;
  }
  // Builds a service on the current store. A test that wants a clean history replaces store first;
  // one that wants a restart just calls this again.
  std::unique_ptr<LocalRatingService> make(const std::string& version = "1.0") {
    auto s = std::make_unique<LocalRatingService>(store, presenter, config(version));
    s->setListener([this](RatingEvent e) { events.push_back(toText(e)); });
    // Called after the listener is set, and before the test gets the service, so the tests need
    // not set an application id themselves.
    s->retrieveApplicationId();
    return s;
  }
  // Lets a dialog answer take full effect. The second pass gives work posted by callbacks of the
  // first pass a chance to run.
  void settle() {
    loop.virtualClock()->advance(10);
    loop.runPending();
    loop.runPending();
  }
};

TEST_F(RatingFixture, ConditionsCombineLaunchesEventsAndDays) {
  struct Case {
    const char* what;
    RatingRules rules;
    int launches, events, days;
    bool met;
  } cases[] = {
      {"game's rules, both counts reached", {2, 1, -1, 1}, 2, 1, 0, true},
      {"one launch short", {2, 1, -1, 1}, 1, 5, 0, false},
      {"no event yet", {2, 1, -1, 1}, 3, 0, 0, false},
      {"days required, not yet passed", {0, 0, 3, 1}, 1, 1, 2, false},
      {"days required and passed", {0, 0, 3, 1}, 1, 1, 3, true},
      {"every condition switched off", {-1, -1, -1, -1}, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case, or the counts of the case before would add to this one.
    store = std::make_shared<MemoryKeyValueStore>();
    now = 1'700'000'000;
    auto s = make();
    s->setRules(c.rules);
    for (int i = 0; i < c.launches; ++i) s->incrementLaunchCount();
    for (int i = 0; i < c.events; ++i) s->incrementEventCount();
    // Moved after the launches, so the days count from them: 3 days add 259200 seconds and meet a
    // three-day rule, while 2 days fall short.
    now += c.days * kDay;
    EXPECT_EQ(s->areConditionsMet(), c.met);
  }
}

TEST_F(RatingFixture, CountsAreKeptAcrossRunsOfOneVersionAndStartAfreshWithTheNext) {
  {
    auto s = make("1.0");
    s->incrementLaunchCount();
    s->incrementEventCount();
    now += 2 * kDay;
  }
  auto again = make("1.0");
  EXPECT_EQ(again->launchCount(), 1);
  EXPECT_EQ(again->eventCount(), 1);
  EXPECT_EQ(again->daysSinceFirstLaunch(), 2);
  again->incrementLaunchCount();
  // One launch from the first run and one from this run make two, and the single event was stored
  // earlier, so the default rules now hold.
  EXPECT_TRUE(again->areConditionsMet());
  // Destroys the service object only; the store keeps its counts for the next version to find.
  again.reset();

  // Counts belong to a version: the same store under 1.1 starts from zero, including the first
  // launch date.
  auto next = make("1.1");
  EXPECT_EQ(next->launchCount(), 0);
  EXPECT_EQ(next->daysSinceFirstLaunch(), 0);
  EXPECT_FALSE(next->areConditionsMet());
}

TEST_F(RatingFixture, TheChoiceInTheDialogDecidesWhatFollows) {
  struct Case {
    RatingChoice choice;
    const char* event;
    bool rated;
    bool metNextDay;
    size_t pagesOpened;
  } cases[] = {
      {RatingChoice::Rate, "rate", true, false, 1},
      {RatingChoice::Later, "later", false, true, 0},
      {RatingChoice::Never, "never", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toText(c.choice));
    store = std::make_shared<MemoryKeyValueStore>();
    events.clear();
    opened.clear();
    auto s = make();
    s->incrementLaunchCount();
    s->incrementLaunchCount();
    s->incrementEventCount();
    ASSERT_TRUE(s->areConditionsMet());
    presenter->queue(c.choice);
    s->showRateDialog();
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"shown", c.event}));
    EXPECT_EQ(s->didRateCurrentVersion(), c.rated);
    // Any answer stops the asking for now. A day later only the choice of Later lets the
    // conditions hold again.
    EXPECT_FALSE(s->areConditionsMet());
    now += kDay;
    EXPECT_EQ(s->areConditionsMet(), c.metNextDay);
    EXPECT_EQ(opened.size(), c.pagesOpened);
    // The answer survives a restart.
    auto after = make();
    EXPECT_EQ(after->didRateCurrentVersion(), c.rated);
    EXPECT_EQ(after->areConditionsMet(), c.metNextDay);
    // Undoes the day added above, so each case starts at the same time.
    now -= kDay;
  }
  EXPECT_EQ(presenter->lastTexts().title, "RATE US");
}

TEST_F(RatingFixture, AutoPromptAsksOnceTheConditionsHold) {
  auto s = make();
  s->setAutoPrompt(true);
  s->incrementLaunchCount();
  s->incrementLaunchCount();
  // Two launches are there but no event yet, so nothing opens. The first event completes the rules
  // and opens the dialog from within the count call.
  EXPECT_EQ(presenter->shownCount(), 0);
  s->incrementEventCount();
  EXPECT_EQ(presenter->shownCount(), 1);
  s->incrementEventCount();  // already open: not a second dialog
  EXPECT_EQ(presenter->shownCount(), 1);
  EXPECT_TRUE(presenter->answer(RatingChoice::Never));
  settle();
  // Three events and two launches satisfy the counts, but the answer Never keeps the dialog shut.
  s->incrementEventCount();
  EXPECT_EQ(presenter->shownCount(), 1);
}

TEST_F(RatingFixture, AFullStoreKeepsTheRunsCountsAndLosesNothingStored) {
  {
    auto s = make();
    s->incrementLaunchCount();
  }
  store->setFailWrites(true);
  auto s = make();
  s->incrementLaunchCount();
  s->incrementEventCount();
  // One launch was stored by the earlier run and one is held in memory, so the running service
  // sees 2 although the write failed.
  EXPECT_EQ(s->launchCount(), 2);
  EXPECT_TRUE(s->areConditionsMet());
  store->setFailWrites(false);
  EXPECT_EQ(make()->launchCount(), 1);  // the last stored value, whole
}

TEST_F(RatingFixture, RatingPageFollowsTheInstallerStoreWithTheIdEncoded) {
  struct Case {
    InstallerStore installer;
    AppIdPlatform platform;
    std::string id;
    std::string url;
  } cases[] = {
      {InstallerStore::GooglePlay, AppIdPlatform::Android, "com.example.ovrilla",
       "https://play.google.com/store/apps/details?id=com.example.ovrilla"},
      {InstallerStore::Amazon, AppIdPlatform::Android, "com.example.ovrilla",
       "https://www.amazon.com/gp/mas/dl/android?p=com.example.ovrilla"},
      {InstallerStore::AppStore, AppIdPlatform::Ios, "123456789",
       "https://apps.apple.com/app/id123456789?action=write-review"},
      {InstallerStore::Unknown, AppIdPlatform::Ios, "1&x=2", "https://apps.apple.com/app/id1%26x%3D2?action=write-review"},
      {InstallerStore::Unknown, AppIdPlatform::Android, "", ""},
  };
  // An unknown installer store falls back on the platform of the id, as the iOS case shows. In the
  // id 1&x=2 the & becomes %26 and the = becomes %3D, so it cannot add parameters to the address.
  // An empty id gives an empty address.
  for (const auto& c : cases) {
    LocalRatingService s(store, presenter, config("1.0", c.installer));
    s.setApplicationId(c.id, c.platform);
    EXPECT_EQ(s.ratingPageUrl(), c.url);
  }
  // This configuration supplies no page opener, so asking for the page must end quietly instead of
  // calling an empty function.
  LocalRatingService noStore(store, presenter, RatingConfig{"1.0"});
  noStore.setApplicationId("x", AppIdPlatform::Android);
  EXPECT_NO_THROW(noStore.openRatingPage());
}

TEST_F(RatingFixture, ResetForgetsCountsAndAnswers) {
  auto s = make();
  s->incrementLaunchCount();
  s->incrementLaunchCount();
  s->incrementEventCount();
  presenter->queue(RatingChoice::Rate);
  s->showRateDialog();
  settle();
  ASSERT_TRUE(s->didRateCurrentVersion());
  s->reset();
  EXPECT_FALSE(s->didRateCurrentVersion());
  EXPECT_EQ(s->launchCount(), 0);
  // A new service also reads zero, so the reset reached the store and not just the object.
  EXPECT_EQ(make()->launchCount(), 0);
}

TEST_F(RatingFixture, ADialogAnsweredAfterTheServiceIsGoneIsIgnored) {
  auto s = make();
  s->showRateDialog();
  // This is the pointer's reset, which destroys the service while its dialog is still open; it is
  // not the service's own reset.
  s.reset();
  // The presenter still has the open dialog and accepts the answer, but the callback must do
  // nothing with the destroyed service, so no page opens.
  EXPECT_TRUE(presenter->answer(RatingChoice::Rate));
  settle();
  EXPECT_EQ(opened.size(), 0u);
}

}  // namespace
