// The promotion client against the stand-in: what it sends, when it sends
// it again, how it lets go of the keys, and the banner's delayed step.
#include "promvista_fixture.h"

#include "promvista/MoreGamesApp.h"
#include "promvista/StorageInstalledGames.h"
#include "promvista/construct/Frame1.h"
#include "runtime/display/Stage.h"

namespace {

using ovrilla::PromVista;

TEST_F(PromotionRun, AuthenticationSendsEncodedValuesAndTheInstalledGamesOnlyAfterTheFirst) {
  // An identifier with every character that could change a query.
  const std::string id = "a&b=c?d/e+f g%";
  start([&] { return std::optional<std::string>(id); });
  frames(3);
  auto auth = requests("promvista/getAuth/index");
  ASSERT_EQ(auth.size(), 1u);
  EXPECT_EQ(auth[0]["query"]["key"], KEY);
  EXPECT_EQ(auth[0]["query"]["udid"], id);
  EXPECT_EQ(auth[0]["query"]["install"], "true");
  EXPECT_EQ(auth[0]["query"]["instantiate"], "true");
  EXPECT_EQ(auth[0]["query"]["installed_games"], "null");
  ASSERT_TRUE(PromVista::installedGames());
  EXPECT_EQ(PromVista::installedGames()->istalledGames(), KEY);

  // Again after the 6 s: the identifier is stored now, and the list goes along.
  frames(6 * 30 + 2);
  // The tests count 30 ticks to the second, so the 182 ticks above put this call just past the 6 s
  // in which a repeat would be held back.
  PromVista::networkChanged();
  frames(2);
  auth = requests("promvista/getAuth/index");
  ASSERT_EQ(auth.size(), 2u);
  EXPECT_EQ(auth[1]["query"]["install"], "false");
  EXPECT_EQ(auth[1]["query"]["installed_games"], KEY);
  // The decoded fields could look right even for a faulty encoding, so the raw text is compared as
  // well. A space has to go out as %20 and the plus sign as %2B, since a bare plus in a query can
  // be read as a space.
  EXPECT_NE(auth[1]["raw_query"].get<std::string>().find("udid=a%26b%3Dc%3Fd%2Fe%2Bf%20g%25"), std::string::npos);
}

// The default consent of start() gives nullopt, so no identifier is stored. The second request
// therefore still says install is true and still sends null for the list, and no installed-games
// store is made.
TEST_F(PromotionRun, WithoutAnIdentifierEveryRequestSendsNull) {
  start();
  frames(6 * 30 + 2);
  PromVista::networkChanged();
  frames(2);
  auto auth = requests("promvista/getAuth/index");
  // The count is asserted before the loop, which would check nothing and pass if the log were
  // empty.
  ASSERT_EQ(auth.size(), 2u);
  for (const auto& a : auth) {
    EXPECT_EQ(a["query"]["udid"], "null");
    EXPECT_EQ(a["query"]["install"], "true");
    EXPECT_EQ(a["query"]["installed_games"], "null");
  }
  EXPECT_FALSE(PromVista::installedGames());
}

// The calls in the loop come at ticks 2, 32, 62, 92 and 122, and the count is read at tick 152.
// All five fall within 6 s of the first request, so the log still holds just that one.
TEST_F(PromotionRun, NetworkChangesAskAgainAtMostOnceInSixSeconds) {
  start();
  frames(2);
  for (int i = 0; i < 5; ++i) {
    PromVista::networkChanged();
    frames(30);
  }
  EXPECT_EQ(requests("promvista/getAuth/index").size(), 1u);  // 5 s after the first
  // This leads to tick 192, 6.4 s after the start but only 2.3 s after the last refused call. The
  // wait is thus measured from the request that was sent, and refused calls do not extend it. Of
  // the two calls that follow, the first sends and the second is refused again.
  frames(40);
  PromVista::networkChanged();
  PromVista::networkChanged();
  frames(2);
  EXPECT_EQ(requests("promvista/getAuth/index").size(), 2u);
}

// start() has already called initByEvent once. The ten further calls are spread over ten ticks, so
// a repeated request would have time to go out and appear in the log.
TEST_F(PromotionRun, StartsOnceHoweverOftenItIsAsked) {
  start();
  for (int i = 0; i < 10; ++i) {
    PromVista::initByEvent();
    frames(1);
  }
  EXPECT_EQ(requests("promvista/getAuth/index").size(), 1u);
}

// The host's key listener is added before the screen is shown, yet the first back must not reach
// it: the screen takes that key and reports its dismissal once. With the screen closed, the second
// back goes through to the host and causes no second report.
TEST_F(PromotionRun, BackClosesTheScreenOnlyAndTheNextBackPassesOn) {
  start();
  frames(3);
  auto host = std::make_shared<rt::Container>();
  app->stage().addChild(host);
  int dismissed = 0, reachedHost = 0;
  PromVista::DISPACHER().on(PromVista::MOREAPPS_DISMISSED, [&](rt::Event&) { ++dismissed; });
  auto& native = rt::NativeApp::instance();
  native.on(rt::events::KEY_DOWN, [&](rt::Event&) { ++reachedHost; });
  PromVista::showMoreGamesApp(host);
  frames(1);
  ASSERT_TRUE(PromVista::moreGamesApp()->showing());
  EXPECT_TRUE(native.deliverKey("back"));
  EXPECT_FALSE(PromVista::moreGamesApp()->showing());
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(reachedHost, 0);
  EXPECT_TRUE(native.deliverKey("back"));  // prevented still: the game stays open
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(reachedHost, 1);
  EXPECT_FALSE(native.exitRequested());
}

TEST_F(PromotionRun, ScreenWithoutGamesShowsNothingAndReportsNothing) {
  std::string error;
  // This has to be set before start(), because the list arrives with the authentication answer.
  ASSERT_TRUE(service->configure({{"moreapps", "empty"}}, error));
  start();
  frames(60);  // the list state is free again after 1500 ms
  auto host = std::make_shared<rt::Container>();
  app->stage().addChild(host);
  PromVista::showMoreGamesApp(host);
  frames(2);
  EXPECT_FALSE(PromVista::moreGamesEnable);
  EXPECT_FALSE(PromVista::moreGamesApp()->showing());
  EXPECT_TRUE(requests("promvista/sendData/moreappsImpression").empty());
  // The list came with the authentication, so it is not asked for again.
  EXPECT_TRUE(requests("promvista/campaign/viewMoreapps").empty());
}

// show() leaves the building of the banner to a later step, and that step has to find the host
// still on the stage. Here the host goes after one tick, about 33 ms, and six more ticks carry the
// clock well past the 100 ms, so a banner built regardless would show up as a child or as a
// request.
TEST_F(PromotionRun, TheBannerStepBelongsToItsHostsVisit) {
  start();
  frames(3);
  auto host = std::make_shared<rt::Container>();
  app->stage().addChild(host);
  PromVista::show("horizontal", 0, 0, 780, 300, host, 20, 20, 742, 264, 242);
  frames(1);
  host->removeFromParent();  // the screen was left within the 100 ms
  frames(6);
  EXPECT_EQ(host->numChildren(), 0);
  EXPECT_TRUE(requests("promvista/campaign/view").empty());

  // The same display kept on the stage is built and asks for the next set.
  app->stage().addChild(host);
  PromVista::show("horizontal", 0, 0, 780, 300, host, 20, 20, 742, 264, 242);
  frames(6);
  EXPECT_TRUE(host->getChildByName("promvistaBanner"));
  // The count covers the whole log, so it also confirms that the abandoned display asked for
  // nothing.
  EXPECT_EQ(requests("promvista/campaign/view").size(), 1u);
}

TEST_F(PromotionRun, StaticBannerSpacesThreeTilesEvenly) {
  std::string error;
  // The banner version is read after the authentication, so it is configured before start() and
  // asserted before the display. Another version would build a banner without the tiles container
  // looked up below.
  ASSERT_TRUE(service->configure({{"banner_version", 1}}, error));
  start();
  frames(3);
  ASSERT_EQ(PromVista::bannerVersion(), 1);
  auto host = std::make_shared<rt::Container>();
  app->stage().addChild(host);
  PromVista::show("horizontal", 0, 0, 780, 300, host, 20, 20, 742, 264, 0);
  frames(10);
  auto banner = host->child<rt::Container>("promvistaBanner");
  ASSERT_TRUE(banner);
  auto tiles = banner->child<rt::Container>("tiles");
  ASSERT_TRUE(tiles);
  // Left edges are gathered from the Frame1 children alone and sorted later, so the test depends
  // neither on other children nor on the order in which the tiles were added.
  std::vector<double> xs;
  for (auto& c : tiles->children())
    if (auto tile = std::dynamic_pointer_cast<ovrilla::Frame1>(c)) {
      ASSERT_TRUE(tile->picture());
      EXPECT_NEAR(tile->picture()->width(), (742 - 5) / 3.0, 1e-6);  // 245.67, within the 264 of height
      xs.push_back(tile->x());
    }
  ASSERT_EQ(xs.size(), 3u);
  std::sort(xs.begin(), xs.end());
  // Three tiles take 737 of the 742 points, and the remaining 5 are shared by four gaps. The tiles
  // start at 1.25, 248.17 and 495.08, and the last ends at 740.75, which leaves the same 1.25 at
  // the right edge.
  const double size = (742 - 5) / 3.0, gap = (742 - 3 * size) / 4;  // 1.25
  EXPECT_NEAR(xs[0], gap, 1e-6);
  EXPECT_NEAR(xs[1] - xs[0], size + gap, 1e-6);
  auto impressions = requests("promvista/sendData/impression");
  // One report covers all three tiles, with an entry of campaign and game number for each.
  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_EQ(impressions[0]["query"]["id_campaigns"], "11_101,12_102,13_103");
}

TEST_F(PromotionRun, EveryBannerDisplayShowsTheSetFetchedBefore) {
  start();
  frames(3);
  auto host = std::make_shared<rt::Container>();
  app->stage().addChild(host);
  // Gives the game of the first Frame1 in the slot, or an empty string if there is none. It
  // follows the containers by name and expects them to exist, so call it after the frames that
  // build the banner.
  auto shownTile = [&] {
    auto carousel = host->child<rt::Container>("promvistaBanner")->child<rt::Container>("carousel");
    auto slot = carousel->child<rt::Container>("icoCont");
    for (auto& c : slot->children())
      if (auto t = std::dynamic_pointer_cast<ovrilla::Frame1>(c)) return t->game_id();
    return std::string();
  };
  PromVista::show("horizontal", 0, 0, 780, 300, host, 20, 20, 742, 264, 242);
  frames(6);
  EXPECT_EQ(shownTile(), "101");  // the set of the authentication
  // The host still has its first banner here, so the lookup by name must now lead to the new one.
  PromVista::show("horizontal", 0, 0, 780, 300, host, 20, 20, 742, 264, 242);
  frames(6);
  EXPECT_EQ(shownTile(), "104");  // the one the first display asked for
}

TEST_F(PromotionRun, ABannerClickPostsItsReportOnlyThroughTheGate) {
  bool gatePassed = false;
  std::function<void()> waiting;
  start();
  auto h = host([] { return std::nullopt; });
  h.parentsGate = [&](std::function<void()> passed) { waiting = std::move(passed); };
  // start() installed a host whose gate passes at once. This one replaces it and keeps the
  // callback, which lets the test look at the state before and after the gate.
  PromVista::setHost(h);
  int clicked = 0;
  PromVista::DISPACHER().on(PromVista::BANNER_CLICKED, [&](rt::Event&) { ++clicked; });
  // The game number comes first here and the campaign second, the reverse of the 11_101 form. They
  // return below as id_game 101 and creative_id 11.
  ovrilla::BannerGame game{101, 11, "game_101.png", "market://details?id=com.ovrilla.example.TentTrail", "Tent"};
  PromVista::bannerClick(game);
  frames(2);
  EXPECT_TRUE(requests("promvista/sendData/click").empty());
  EXPECT_EQ(clicked, 0);
  ASSERT_TRUE(waiting);
  // Calling the kept function stands for passing the gate. The report, the BANNER_CLICKED event
  // and the opening of the link all have to wait for it.
  waiting();
  gatePassed = true;
  frames(2);
  auto click = requests("promvista/sendData/click");
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0]["method"], "POST");
  EXPECT_EQ(click[0]["form"]["id_game"], "101");
  EXPECT_EQ(click[0]["form"]["creative_id"], "11");
  EXPECT_EQ(click[0]["form"]["device_id"], "null");
  EXPECT_EQ(click[0]["form"]["master_id"], "7");
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(opened, (std::vector<std::string>{game.market_url}));
  EXPECT_TRUE(gatePassed);

  // A link that is no store page never reaches the gate.
  waiting = nullptr;
  game.market_url = "javascript:alert(1)";
  PromVista::bannerClick(game);
  // The variable was emptied before this click, so it could hold a function here only if the click
  // had been handed to the gate.
  EXPECT_FALSE(waiting);
}

}  // namespace
