#pragma once
// The promotion service's answers and the files read back from the device,
// checked before anything uses them. An answer is distrusted: loops run over
// the games really present (never past them, whatever `total` says), an
// entry with a link that is no store page, an icon name that could leave its
// folder or numbers that are no whole numbers is dropped with a reason, and
// installed-games entries are accepted only as game keys.
//
//   std::vector<std::string> refused;
//   auto list = readMoreApps(answer, &refused);   // none: the answer has no "games"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Image.h"
#include "runtime/json/Json.h"

namespace ovrilla {

// One game of the more-games list (its record, as the screen keeps it).
struct GameInfo {
  int64_t campaign_id = 0;
  int64_t id_game = 0;
  std::string title;
  std::string icon_url;
  std::string icon_last_update;
  std::string market_url;
  int64_t featured = 0;
  int64_t priority = 0;
  bool icon_loaded = false;
  int icon_load_try = 0;
  int icon_load_timer = 0;
  rt::ImagePtr icon_bmp;

  // campaign_id "_" id_game
  std::string key() const;
  // The record as its info file holds it (no picture, no download state).
  rt::json::Json toJson() const;
};

struct MoreAppsList {
  // The games to use: the first `total` of the answer that are really there,
  // without the refused ones.
  std::vector<GameInfo> games;
  int64_t total() const { return int64_t(games.size()); }
};

// One game of a banner set.
struct BannerGame {
  int64_t game_id = 0;
  int64_t campaign_id = 0;
  std::string icon;  // a plain file name under images/uploads/
  std::string market_url;
  std::string name;
};

struct BannerSet {
  std::vector<BannerGame> games;
  int64_t total() const { return int64_t(games.size()); }
};

// A more-games list (`total`, `games`); none when there is no "games" array.
std::optional<MoreAppsList> readMoreApps(const rt::json::Json& answer, std::vector<std::string>* refused = nullptr);
// A banner set (`total`, `games`); none when there is no "games" array.
std::optional<BannerSet> readBannerSet(const rt::json::Json& answer, std::vector<std::string>* refused = nullptr);
// One game's info file; none when it is no usable record.
std::optional<GameInfo> readGameInfo(const rt::json::Json& info);

// The entries of one installed-games source (split at ","), from the last to
// the first; entries that are no game key are left out.
std::vector<std::string> readInstalledGames(std::string_view text, std::vector<std::string>* refused = nullptr);

// 32 hexadecimal digits.
bool isGameKey(std::string_view text);
// A key of the more-games cache: two whole numbers joined by "_".
bool isCacheKey(std::string_view text);
// A file name without folders: no "/", "\", "..", control characters, not empty.
bool isPlainFileName(std::string_view name);
// A store page the game may open: "market://details?id=PACKAGE",
// "itms-apps://" on Apple's store hosts, or the two stores' web pages.
bool isStorePage(std::string_view url);
// An icon address the game may fetch: http or https.
bool isPictureAddress(std::string_view url);

}  // namespace ovrilla
