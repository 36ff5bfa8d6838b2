// The answers shipped with the publisher stand-in have the shape the game's
// consent and promotion clients read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kData = OVRILLA_STUB_DATA_DIR;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Takes a path relative to kData. Broken JSON is recorded as a failure, and the parse then returns
// a discarded value instead of throwing, so a walk over many files goes on to the next one.
json readJson(const fs::path& p) {
  auto text = readFile(kData / p);
  EXPECT_TRUE(json::accept(text)) << p;
  return json::parse(text, nullptr, false);
}

// Compares the first eight bytes with the PNG signature. A file that cannot be opened reads as
// empty text, so a picture that does not exist fails here too.
bool isPng(const fs::path& p) { return readFile(p).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

TEST(StubShippedData, PrivacyPageIsAFullPolicy) {
  std::string page = readFile(kData / "privacy.mobile.html");
  size_t body = page.find("<body>");
  size_t end = page.find("</body>");
  ASSERT_NE(body, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // The game treats anything under 3000 characters as a missing page.
  EXPECT_GT(end - body, 3000u);
  for (const char* topic : {"advertising identifier", "child-directed", "Rights of parents",
                            "Contact", "<a href="})
    EXPECT_NE(page.find(topic), std::string::npos) << topic;
}

TEST(StubShippedData, CookieAnswerHasEveryField) {
  json cookie = readJson("cookie.privacy.json");
  EXPECT_TRUE(cookie["ans"].is_boolean());
  for (const char* field : {"text_msg", "learn_more_msg", "learn_more_link", "okay_button_msg"})
    EXPECT_TRUE(cookie[field].is_string() && !cookie[field].get<std::string>().empty()) << field;
}

TEST(StubShippedData, DefinitionsDocumentIsBalanced) {
  std::string doc = readFile(kData / "consent/definitions.txt");
  size_t group = doc.find("popup_group");
  ASSERT_NE(group, std::string::npos);
  // The final depth alone is not enough: the text "}{" also ends at 0, but its lowest depth is -1.
  // Both must be 0 for every closing brace to have an earlier opening one.
  int depth = 0, lowest = 0;
  for (char c : doc) {
    depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    lowest = std::min(lowest, depth);
  }
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(lowest, 0);
  // An even count means that each single quote can have its partner.
  EXPECT_EQ(std::count(doc.begin(), doc.end(), '\'') % 2, 0);
  EXPECT_NE(doc.find("goto=game;"), std::string::npos);
}

TEST(StubShippedData, PromotionAnswersNameOnlyPicturesThatExist) {
  const fs::path uploads = kData / "images/uploads";
  json auth = readJson("promvista/getAuth/index.json");
  EXPECT_EQ(auth["success"], true);
  EXPECT_TRUE(auth["master_id"].is_number_integer());
  EXPECT_TRUE(isPng(uploads / auth["image_h"].get<std::string>()));
  EXPECT_TRUE(isPng(uploads / auth["image_v"].get<std::string>()));

  // An ASSERT that fails inside this lambda leaves only the lambda, so the other answers are still
  // checked.
  auto checkBanners = [&](const json& set, const char* where) {
    ASSERT_TRUE(set["games"].is_array()) << where;
    // The total may be smaller than the list but never larger, so a reader that counts up to total
    // stays inside games.
    EXPECT_LE(set["total"].get<int>(), static_cast<int>(set["games"].size())) << where;
    for (const auto& g : set["games"]) {
      for (const char* f : {"game_id", "campaign_id"}) EXPECT_TRUE(g[f].is_number_integer()) << where;
      for (const char* f : {"market_url", "name"}) EXPECT_TRUE(g[f].is_string()) << where;
      EXPECT_TRUE(isPng(uploads / g["icon"].get<std::string>())) << where << " " << g["icon"];
    }
  };
  auto checkMoreGames = [&](const json& list, const char* where) {
    ASSERT_TRUE(list["games"].is_array()) << where;
    EXPECT_LE(list["total"].get<int>(), static_cast<int>(list["games"].size())) << where;
    // Collects one key per game from its campaign and game numbers: 11 and 101 give "11_101". A
    // set drops repeats, so a size below the number of games means that two entries share a key.
    std::set<std::string> keys;
    for (const auto& g : list["games"]) {
      for (const char* f : {"campaign_id", "id_game", "priority", "featured"})
        EXPECT_TRUE(g[f].is_number_integer()) << where << " " << f;
      for (const char* f : {"title", "icon_last_update", "market_url"})
        EXPECT_TRUE(g[f].is_string()) << where << " " << f;
      const std::string url = g["icon_url"];
      // The file is read from disk here, not through the server, so the address still begins with
      // the unfilled placeholder. What follows the prefix is the picture's name under uploads.
      const std::string prefix = "${BASE}/images/uploads/";
      ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
      EXPECT_TRUE(isPng(uploads / url.substr(prefix.size()))) << url;
      keys.insert(std::to_string(g["campaign_id"].get<int>()) + "_" +
                  std::to_string(g["id_game"].get<int>()));
    }
    EXPECT_EQ(keys.size(), list["games"].size()) << where << ": game keys repeat";
  };
  checkBanners(auth["banners"], "auth banners");
  checkMoreGames(auth["moreapps"], "auth moreapps");
  checkBanners(readJson("promvista/campaign/view.json"), "campaign/view");
  checkMoreGames(readJson("promvista/campaign/viewMoreapps.json"), "campaign/viewMoreapps");

  // Covers the answer files not named above as well: each regular file under promvista has to
  // parse as JSON. The path is made relative because readJson puts kData in front of it.
  for (const auto& entry : fs::recursive_directory_iterator(kData / "promvista"))
    if (entry.is_regular_file()) readJson(fs::relative(entry.path(), kData));
}

}  // namespace
