/*
 * Checks the two sets of extensions that can fill a registry, the desktop set and the fakes, and
 * the text settings that script the fakes. A setting is a key and a value; set returns whether it
 * was accepted and passes it to the fake concerned, whose answers then come through the loop. Some
 * settings act on something open or watched and are refused without it. The last test presses
 * buttons of the real rating dialog on a stage.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "extensions/StandIns.h"
#include "extensions/rating/StageRatingPresenter.h"
#include "extensions/ui/PanelParts.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Stage.h"

namespace {
using namespace rt::ext;

TEST(StandIns, DesktopHasNoWallpaperAndNoAlbum) {
  rt::Loop loop(true);
  Registry reg;
  // No stores or callbacks are needed just to register the set. The system dialog is switched off
  // and the pictures folder does not exist, so nothing on the machine is used.
  addDesktopExtensions(reg, {nullptr, "1.0", {{}, "/nonexistent", false}, nullptr, ""});
  auto ads = reg.get<AdNetwork>(AdNetwork::kName);
  ASSERT_TRUE(ads);
  EXPECT_TRUE(ads->isSupported());
  auto adId = reg.get<AdvertisingIdService>(AdvertisingIdService::kName);
  ASSERT_TRUE(adId);
  EXPECT_FALSE(adId->isSupported());
  EXPECT_TRUE(reg.get<RatingService>(RatingService::kName));
  EXPECT_TRUE(reg.get<PromotionPlugin>("com.promvista.Plugin"));
  EXPECT_TRUE(reg.get<SaveFileDialog>(SaveFileDialog::kName));
  // These two are left out altogether, unlike the advertising identifier, which is registered but
  // reports itself unsupported. Callers must therefore handle a missing entry as well.
  EXPECT_FALSE(reg.has(WallpaperSetter::kName));
  EXPECT_FALSE(reg.has(PhotoAlbum::kName));
}

TEST(StandIns, FakesRegisterUnderTheNamesTheGameLooksFor) {
  FakeExtensions fakes;
  Registry reg;
  fakes.addTo(reg);
  EXPECT_EQ(reg.get<AdNetwork>(AdNetwork::kName), fakes.ads);
  EXPECT_EQ(reg.get<WallpaperSetter>(WallpaperSetter::kName), fakes.wallpaper);
  EXPECT_EQ(reg.get<PhotoAlbum>(PhotoAlbum::kName), fakes.album);
  EXPECT_EQ(reg.get<PromotionPlugin>(PromotionPlugin::kName), fakes.promotion);
  // Names are unique in the registry, so a clash between two fakes would give fewer than seven.
  EXPECT_EQ(reg.names().size(), 7u);
}

TEST(StandIns, ScriptedSettingsAcceptOnlyWhatFits) {
  struct Case {
    const char* key;
    const char* value;
    bool ok;
  } cases[] = {
      {"ads.fill", "0", true},           {"ads.fill", "maybe", false},     {"ads.error", "2", true},
      {"ads.error", "-1", false},        {"ads.latency", "250.5", true},   {"ads.latency", "fast", false},
      {"ads.supported", "off", true},    {"adid.answer", "never", true},   {"adid.answer", "abc 1 300", true},
      {"adid.answer", "abc", true},      {"adid.answer", "abc 2", false},  {"adid.answer", "", false},
      {"adid.answer", "a 1 2 3", false}, {"album.next", "ioError", true},  {"album.next", "lost", false},
      {"rating.next", "later", true},    {"rating.next", "", false},       {"save.next", "cancelled", true},
      {"promotion.callsFail", "1", true}, {"promotion.packageRemoved", "com.x", false},  // not watched
      {"wallpaper.fails", "1", true},    {"wallpaper.fails", "soon", false},  {"album.next", "complete 5000", true},
      {"album.next", "never 5", false},  {"album.next", "error -1", false},
      {"ads.close", "1", false},         // no ad is open
      {"ads.tap", "1", false},           {"ads.close", "0", true},         {"rating.answer", "rate", false},  // no dialog
      {"rating.answer", "soon", false},  {"nosuch.key", "1", false},
  };
  // An identifier answer is an id, then optionally a flag of 0 or 1 and a delay: abc 1 300 fits,
  // abc 2 has a bad flag and a 1 2 3 has a part too many. Album results may carry a delay that is
  // not negative, but never takes none. Closing or tapping an ad with 1 needs an open ad, while
  // closing with 0 is accepted without one.
  for (auto c : cases) {
    // Loop and fakes are new for each case, so an accepted setting cannot change the outcome of a
    // later one.
    rt::Loop loop(true);
    FakeExtensions fakes;
    EXPECT_EQ(fakes.set(c.key, c.value), c.ok) << c.key << " " << c.value;
  }
}

TEST(StandIns, ScriptedSettingsReachTheFakes) {
  rt::Loop loop(true);
  FakeExtensions fakes;
  ASSERT_TRUE(fakes.set("ads.error", "2"));
  ASSERT_TRUE(fakes.set("ads.latency", "40"));
  fakes.ads->initialize("app");
  auto ad = fakes.ads->createInterstitial("unit");
  std::optional<AdEvent> got;
  ad->setListener([&](const AdEvent& e) { got = e; });
  ad->load(AdRequest{});

  // The parts are the id, the tracking limit flag and a delay of 250 ms.
  ASSERT_TRUE(fakes.set("adid.answer", "abc-123 1 250"));
  std::optional<AdvertisingIdAnswer> id;
  fakes.advertisingId->requestId([&](const AdvertisingIdAnswer& a) { id = a; });

  loop.virtualClock()->advance(40);
  loop.runPending();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->type, AdEventType::Error);
  EXPECT_EQ(got->errorCode, 2);
  // Only 40 ms have passed, enough for the ad error but not for the identifier. The next step of
  // 210 ms brings the total to exactly 250.
  EXPECT_FALSE(id);
  loop.virtualClock()->advance(210);
  loop.runPending();
  ASSERT_TRUE(id);
  EXPECT_EQ(id->id, "abc-123");
  EXPECT_TRUE(id->limitAdTracking);

  // Without this watch the setting below would be refused, as the table above shows.
  fakes.promotion->addEventListener(PromotionPlugin::kPackageRemoved);
  EXPECT_TRUE(fakes.set("promotion.packageRemoved", "com.example.gone"));
}

TEST(StageRatingPresenter, ShowsTheTextsAndGivesThePressedChoiceOnce) {
  rt::Loop loop(true);
  auto stage = std::make_shared<rt::Stage>();
  // The presenter gets the stage through a function, so it asks for it when needed and the test
  // keeps ownership.
  StageRatingPresenter presenter([&] { return stage.get(); });
  RatingTexts texts;
  // Only this label is changed; the title and message checked below are the defaults. The umlaut
  // also shows that text beyond ASCII reaches the label intact.
  texts.laterLabel = "Später";
  std::vector<RatingChoice> choices;
  presenter.showRatingDialog(texts, [&](RatingChoice c) { choices.push_back(c); });

  auto dialog = stage->child<rt::Container>(StageRatingPresenter::kDialogName);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(labelText(*dialog->getChildByName("title")), "RATE US");
  EXPECT_EQ(labelText(*dialog->getChildByName("message")), "Rate and/or Comment this game if you like it!");
  auto later = dialog->child<rt::Container>("laterBtn");
  ASSERT_TRUE(later);
  EXPECT_EQ(labelText(*later->getChildByName("label")), "Später");
  ASSERT_TRUE(dialog->child<rt::Container>("rateBtn"));
  ASSERT_TRUE(dialog->child<rt::Container>("neverBtn"));

  // Turns the button's own origin into stage coordinates. It is worked out before the press,
  // because the dialog is removed by the choice, and the same point is used again afterwards.
  rt::Point at = later->localToGlobal({0, 0});
  stage->pointerDownAt(at);
  stage->pointerUpAt(at);
  EXPECT_EQ(choices, std::vector<RatingChoice>{RatingChoice::Later});
  EXPECT_FALSE(stage->getChildByName(StageRatingPresenter::kDialogName));
  // A second press at the same place finds no button any more, so the callback is not run twice.
  stage->pointerDownAt(at);
  stage->pointerUpAt(at);
  EXPECT_EQ(choices.size(), 1u);
}

}  // namespace
