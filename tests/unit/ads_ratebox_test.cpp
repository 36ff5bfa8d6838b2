/*
 * Runs the rating box against a local rating service with an in-memory store, a fixed clock and a
 * scripted dialog, so that prompts depend on launches and title visits. Leaving the app and coming
 * back counts as a launch; titleArrived() counts a visit and may show the dialog. A box built
 * without a service must accept the same calls and do nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/RateBoxExample.h"
#include "extensions/rating/LocalRatingService.h"
#include "localization/LocalizationGAMETITLE.h"
#include "localization/TextCase.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Loop.h"

namespace ovrilla {
namespace {

using namespace rt::ext;

struct RateBoxTest : ::testing::Test {
  rt::Loop loop{true};
  std::shared_ptr<ScriptedRatingPresenter> dialog = std::make_shared<ScriptedRatingPresenter>(0);
  std::shared_ptr<LocalRatingService> service;

  void SetUp() override {
    RatingConfig c;
    c.version = "test";
    c.ownApplicationId = "com.example.ovrilla";
    c.store = InstallerStore::GooglePlay;
    // Time stands still, so no day passes between a Later answer and the next visit.
    c.nowSeconds = [] { return int64_t(1'700'000'000); };
    service = std::make_shared<LocalRatingService>(std::make_shared<MemoryKeyValueStore>(), dialog, c);
  }
  void TearDown() override { rt::NativeApp::instance().resetForTests(); }
  void comeBack() {
    rt::NativeApp::instance().setActive(false);
    rt::NativeApp::instance().setActive(true);
  }
};

// The check comes before the visit is counted: with both launches done
// before the first title, the dialog comes on the second visit, not the first.
TEST_F(RateBoxTest, TheDialogComesOnTheVisitAfterTheConditionsAreMet) {
  struct Case {
    const char* name;
    int launchesBefore;
    std::vector<bool> shownOnVisits;
  };
  // The rules ask for 2 launches and 1 counted visit. With 2 launches, the first visit finds 0
  // visits counted and the second finds 1; with 1 launch, no number of visits is enough.
  const Case cases[] = {
      {"launches first", 2, {false, true}},
      {"one launch short", 1, {false, false, false}},
      {"no launch", 0, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service on an empty store keeps one case's counts out of the next. The dialog object
    // is shared by the cases, so its count is compared with the previous value, not with a fixed
    // number.
    SetUp();
    RateBoxExample box(service);
    for (int k = 0; k < c.launchesBefore; ++k) comeBack();
    int shown = dialog->shownCount();
    for (bool expected : c.shownOnVisits) {
      box.titleArrived();
      EXPECT_EQ(dialog->shownCount() > shown, expected);
      shown = dialog->shownCount();
      // Closes the dialog, so the next visit does not arrive with one still showing.
      if (dialog->isShowing()) dialog->answer(RatingChoice::Later);
    }
    EXPECT_EQ(service->eventCount(), int64_t(c.shownOnVisits.size()));
    // Building the service and the box adds no launch: without comeBack() the count stays 0.
    EXPECT_EQ(service->launchCount(), c.launchesBefore);
  }
}

TEST_F(RateBoxTest, SettingsAndTextsReachTheService) {
  RateBoxExample box(service);
  EXPECT_EQ(RateBoxExample::ins, &box);
  RatingRules r = service->rules();
  EXPECT_EQ(r.launchesUntilPrompt, 2);
  EXPECT_EQ(r.significantEventsUntilPrompt, 1);
  EXPECT_EQ(r.daysUntilPrompt, -1);
  EXPECT_EQ(r.daysBeforeReminding, 1);
  EXPECT_EQ(service->applicationId(), "com.example.ovrilla");
  // Each text is the table's (first letter up), or the English default.
  auto expected = [](std::string_view key, const std::string& fallback) {
    // An empty table entry counts as missing, and the default goes through the same case change.
    auto t = LocalizationGAMETITLE::INS().getTxt(key);
    return applyCaseMode(t && !t->empty() ? *t : fallback, CASE_UP_FIRST);
  };
  EXPECT_EQ(box.Title, expected(LocalizationGAMETITLE::IDS_TR_RATE_US, "RATE US"));
  EXPECT_EQ(box.AskMeLater, expected(LocalizationGAMETITLE::IDS_TR_NOT_NOW, "Not Now"));
  EXPECT_FALSE(box.Title.empty());
  // Two returns and one event bring the counts up to the rules before the dialog is asked for.
  comeBack();
  comeBack();
  box.incrementEventCounter();
  box.showRatingDialog();
  EXPECT_EQ(dialog->lastTexts().title, box.Title);
  EXPECT_EQ(dialog->lastTexts().neverLabel, box.NeverAskAgain);
}

TEST_F(RateBoxTest, WithoutTheExtensionNothingHappens) {
  RateBoxExample box(nullptr);
  EXPECT_FALSE(box.isSupported());
  box.titleArrived();
  box.showRatingDialog();
  box.resetRateBox();
  EXPECT_FALSE(box.areRatingConditionsMet());
  EXPECT_EQ(RateBoxExample::ins, &box);
}

}  // namespace
}  // namespace ovrilla
