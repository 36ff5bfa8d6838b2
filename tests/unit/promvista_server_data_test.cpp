// The promotion service's answers and the shared installed-games files are
// distrusted: what the readers let through is what the game will use.
#include <gtest/gtest.h>

#include "promvista/utils/ServerData.h"

namespace {

using ovrilla::BannerSet;
using ovrilla::MoreAppsList;
using rt::json::Json;

// Builds an entry the reader accepts, then lays the given fields over it, each replacing the value
// under its key. A case thus differs from a good entry only in what it names, so a refusal can be
// put down to that field; game({}) is the good entry unchanged.
Json game(Json fields) {
  Json g = {{"campaign_id", 11},
            {"id_game", 101},
            {"title", "Tent Trail"},
            {"icon_url", "http://127.0.0.1:8765/images/uploads/game_101.png"},
            {"icon_last_update", "2026-12-01"},
            {"market_url", "market://details?id=com.ovrilla.example.TentTrail"},
            {"priority", 1},
            {"featured", 1}};
  for (auto& [k, v] : fields.items()) g[k] = v;
  return g;
}

TEST(PromotionAnswers, MoreGamesEntriesThatCouldHarmAreDropped) {
  struct Case {
    const char* what;
    Json entry;
    bool kept;
  } cases[] = {
      {"a proper entry", game({}), true},
      {"numbers sent as texts", game({{"campaign_id", "11"}, {"id_game", "101"}}), true},
      {"an Apple store page", game({{"market_url", "itms-apps://itunes.apple.com/app/id123"}}), true},
      {"the web store page", game({{"market_url", "https://play.google.com/store/apps/details?id=a.b"}}), true},
      {"a file link", game({{"market_url", "file:///etc/passwd"}}), false},
      {"a script link", game({{"market_url", "javascript:alert(1)"}}), false},
      {"any web page", game({{"market_url", "https://example.com/details?id=a.b"}}), false},
      {"a market link with a bad package", game({{"market_url", "market://details?id=a/../b"}}), false},
      {"a number that is a path", game({{"campaign_id", "11/../../x"}}), false},
      {"a negative number", game({{"id_game", -4}}), false},
      {"a fraction", game({{"id_game", 1.5}}), false},
      {"an icon from a file", game({{"icon_url", "file:///etc/passwd"}}), false},
      {"a title that is no text", game({{"title", Json::array({1})}}), false},
      {"no object", Json("game"), false},
  };
  // Each entry travels alone in its own answer, so a count of 1 or 0 is the verdict on that entry,
  // and a dropped one must also leave exactly one line in refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> refused;
    auto list = ovrilla::readMoreApps(Json{{"total", 1}, {"games", Json::array({c.entry})}}, &refused);
    // A bad entry costs only itself: the answer as a whole still reads, with an empty list. The
    // check must stop the test here, since the next line dereferences the result.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->games.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(refused.size(), c.kept ? 0u : 1u);
  }
}

TEST(PromotionAnswers, LoopsRunOverTheGamesReallyThere) {
  // Both ids differ between the two, so neither is taken for a repeat of the other and the counts
  // below depend on the total alone.
  Json two = Json::array({game({}), game({{"campaign_id", 12}, {"id_game", 102}})});
  // The smaller of total and list length wins: 50 over two games gives 2, 1 cuts the list to one.
  // A total below zero or null counts as 0, and the text "2" reads as the number.
  struct Case {
    Json total;
    size_t used;
  } cases[] = {{2, 2}, {50, 2}, {1, 1}, {0, 0}, {-3, 0}, {"2", 2}, {nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total.dump());
    auto list = ovrilla::readMoreApps(Json{{"total", c.total}, {"games", two}});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->games.size(), c.used);
  }
  // The same game twice is one game.
  auto twice = ovrilla::readMoreApps(Json{{"total", 2}, {"games", Json::array({game({}), game({})})}});
  // Total and list agree on two here, so only the repeat can bring the count down to 1.
  EXPECT_EQ(twice->games.size(), 1u);
  // Without a list of games the answer is refused as a whole.
  EXPECT_FALSE(ovrilla::readMoreApps(Json{{"total", 3}}));
  EXPECT_FALSE(ovrilla::readMoreApps(Json{{"total", 1}, {"games", "none"}}));
  // The outermost value has to be an object; an array gives no result at all, which differs from a
  // result with no games.
  EXPECT_FALSE(ovrilla::readMoreApps(Json::array()));
}

TEST(PromotionAnswers, BannerIconsStayInTheirFolder) {
  // Unlike the more-games entries, a banner names its icon by a bare file name, so separators of
  // either kind, a parent folder and an empty name are the cases to refuse.
  auto entry = [](const char* icon, const char* market) {
    return Json{{"game_id", 101}, {"campaign_id", 11}, {"icon", icon}, {"market_url", market}, {"name", "Tent"}};
  };
  const char* store = "market://details?id=com.ovrilla.example.TentTrail";
  struct Case {
    Json entry;
    bool kept;
  } cases[] = {
      {entry("game_101.png", store), true},
      {entry("../../../etc/passwd", store), false},
      {entry("sub/game_101.png", store), false},
      {entry("..", store), false},
      {entry("a\\b.png", store), false},
      {entry("", store), false},
      {entry("game_101.png", "javascript:alert(1)"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.dump());
    // The total claims nine games over a single entry, so the kept case also shows that the reader
    // stops at the list's end.
    auto set = ovrilla::readBannerSet(Json{{"total", 9}, {"games", Json::array({c.entry})}});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->games.size(), c.kept ? 1u : 0u);
  }
}

TEST(PromotionAnswers, InstalledGamesAreGameKeysOnly) {
  // Both are 32 digits long; b mixes small and capital letters to show that either is accepted.
  const std::string a(32, 'a'), b = "0123456789abcdefABCDEF0123456789";
  std::vector<std::string> refused;
  // Taken from the last entry to the first; anything that is no 32-digit
  // hexadecimal key is left out.
  auto got = ovrilla::readInstalledGames(a + ",bb,../../x," + b + ",," + a + "0", &refused);
  // The text runs a, bb, ../../x, b, an empty piece, then a with a 33rd digit; read backwards, the
  // valid keys come out as b, then a.
  EXPECT_EQ(got, (std::vector<std::string>{b, a}));
  // Reported are the 33-digit text, the path and bb; the empty piece between the two commas is
  // passed over without a report.
  EXPECT_EQ(refused.size(), 3u);
  EXPECT_TRUE(ovrilla::readInstalledGames("").empty());
  // The length is right at 32, so the g alone, no hexadecimal digit, makes it fail.
  EXPECT_FALSE(ovrilla::isGameKey(std::string(31, 'a') + "g"));
}

TEST(PromotionAnswers, CacheKeysAreTwoNumbers) {
  for (const char* good : {"11_101", "0_0"}) EXPECT_TRUE(ovrilla::isCacheKey(good)) << good;
  // The whole text has to match, so a good start as in 1_2_3 is not enough, and a number of eleven
  // digits is refused although it holds nothing but digits.
  for (const char* bad : {"11", "_101", "11_", "../1_2", "1_2/..", "1_2_3", "a_1", "12345678901_1"})
    EXPECT_FALSE(ovrilla::isCacheKey(bad)) << bad;
}

}  // namespace
