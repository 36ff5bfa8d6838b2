/*
 * Turns JSON answers and stored texts into checked records. readMoreApps and readBannerSet take
 * the usable entries from presentGames, check them one by one and drop a bad entry with a reason
 * while the rest go on. gameInfoFrom does that check for both the list and a single info file. The
 * is... functions at the end are the shared tests for keys, file names and addresses, and hold no
 * state.
 */
#include "promvista/utils/ServerData.h"

#include <algorithm>
#include <cctype>

#include "runtime/net/Url.h"

namespace ovrilla {
namespace {

using rt::json::Json;

// Campaign and game numbers name cache folders and go into reports.
constexpr int64_t kLargestNumber = 2'000'000'000;

// Empty text is refused, so a conversion after this test has at least one digit. The unsigned char
// parameter matters because isdigit is undefined for negative values.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool hasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// A whole number from 0 up: a JSON integer or a text of digits.
std::optional<int64_t> wholeNumber(const Json& v) {
  // The unsigned case comes first and is compared before narrowing, so a huge value cannot turn
  // negative and slip past the limit.
  if (v.is_number_unsigned()) {
    auto n = v.get<uint64_t>();
    if (n <= uint64_t(kLargestNumber)) return int64_t(n);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    auto n = v.get<int64_t>();
    if (n >= 0 && n <= kLargestNumber) return n;
    return std::nullopt;
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // Ten digits fit in 64 bits, so stoll cannot overflow. "0000000007" gives 7, while
    // "2000000001" passes here and fails the limit below.
    if (!allDigits(s) || s.size() > 10) return std::nullopt;
    int64_t n = std::stoll(s);
    if (n <= kLargestNumber) return n;
  }
  return std::nullopt;
}

// A signed count such as `total` or `featured`; none when it is no number.
std::optional<int64_t> anyInteger(const Json& v) {
  // A flag sent as true counts as 1, so "featured": true works like "featured": 1.
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The range test keeps the cast defined and also turns NaN away. The fraction is cut towards
    // zero: 2.9 gives 2 and -2.9 gives -2.
    if (d > -1e12 && d < 1e12) return int64_t(d);
    return std::nullopt;
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    std::string_view digits = s;
    // One minus sign is taken off for the digit test: "-5" passes, while "-" and "--5" fail.
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (!allDigits(digits) || digits.size() > 12) return std::nullopt;
    return std::stoll(s);
  }
  return std::nullopt;
}

// A text field: missing reads as empty, anything else but a text refuses the entry.
bool textField(const Json& game, const char* name, std::string& out) {
  auto it = game.find(name);
  if (it == game.end() || it->is_null()) {
    out.clear();
    return true;
  }
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// The games the loops may use: the first `total`, but never past the end.
std::optional<std::vector<const Json*>> presentGames(const Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto games = answer.find("games");
  if (games == answer.end() || !games->is_array()) return std::nullopt;
  int64_t total = 0;
  if (auto t = answer.find("total"); t != answer.end())
    if (auto n = anyInteger(*t)) total = *n;
  // With 3 games present, a total of 5 gives 3 and a total of -1 gives 0. A missing or unreadable
  // total also gives 0, so the result is an empty list, not none.
  const int64_t n = std::min<int64_t>(std::max<int64_t>(total, 0), int64_t(games->size()));
  std::vector<const Json*> out;
  // The pointers lead into answer, which has to outlive the returned list.
  for (int64_t i = 0; i < n; ++i) out.push_back(&(*games)[size_t(i)]);
  return out;
}

void note(std::vector<std::string>* refused, std::string why) {
  if (refused) refused->push_back(std::move(why));
}

// Shared by the list entries and the info files.
std::optional<GameInfo> gameInfoFrom(const Json& g, std::string& why) {
  if (!g.is_object()) {
    why = "an entry that is no object";
    return std::nullopt;
  }
  GameInfo info;
  auto c = g.find("campaign_id");
  auto id = g.find("id_game");
  std::optional<int64_t> campaign = c == g.end() ? std::nullopt : wholeNumber(*c);
  std::optional<int64_t> game = id == g.end() ? std::nullopt : wholeNumber(*id);
  if (!campaign || !game) {
    why = "campaign_id or id_game is no whole number";
    return std::nullopt;
  }
  // The numbers are set before the other checks because the reasons below name the entry by key().
  info.campaign_id = *campaign;
  info.id_game = *game;
  if (!textField(g, "title", info.title) || !textField(g, "icon_url", info.icon_url) ||
      !textField(g, "icon_last_update", info.icon_last_update) || !textField(g, "market_url", info.market_url)) {
    why = "a text field of " + info.key() + " is no text";
    return std::nullopt;
  }
  // A missing link was read as empty text and is refused here, so market_url is required. An empty
  // icon_url is let through.
  if (!isStorePage(info.market_url)) {
    why = info.key() + " links to no store page: " + rt::net::forLog(info.market_url);
    return std::nullopt;
  }
  if (!info.icon_url.empty() && !isPictureAddress(info.icon_url)) {
    why = info.key() + " has an icon address that is no web address: " + rt::net::forLog(info.icon_url);
    return std::nullopt;
  }
  // An unreadable featured or priority leaves the default 0 and does not cost the entry its place.
  if (auto f = g.find("featured"); f != g.end())
    if (auto n = anyInteger(*f)) info.featured = *n;
  if (auto p = g.find("priority"); p != g.end())
    if (auto n = anyInteger(*p)) info.priority = *n;
  auto loaded = g.find("icon_loaded");
  // Just a JSON true counts; the number 1 or the text "true" reads as false.
  info.icon_loaded = loaded != g.end() && loaded->is_boolean() && loaded->get<bool>();
  return info;
}

}  // namespace

// Campaign 7 and game 42 give "7_42", a form that isCacheKey accepts.
std::string GameInfo::key() const { return std::to_string(campaign_id) + "_" + std::to_string(id_game); }

// The field names are those gameInfoFrom reads, so readGameInfo can take the record back; rename
// them in both places.
Json GameInfo::toJson() const {
  return Json{{"campaign_id", campaign_id},        {"id_game", id_game},       {"title", title},
              {"icon_url", icon_url},              {"icon_last_update", icon_last_update},
              {"market_url", market_url},          {"featured", featured},     {"priority", priority},
              {"icon_loaded", icon_loaded}};
}

std::optional<MoreAppsList> readMoreApps(const Json& answer, std::vector<std::string>* refused) {
  auto games = presentGames(answer);
  if (!games) return std::nullopt;
  MoreAppsList list;
  for (const Json* g : *games) {
    std::string why;
    auto info = gameInfoFrom(*g, why);
    if (!info) {
      note(refused, why);
      continue;
    }
    // The first usable entry with a key wins. A refused entry is not in the list, so it does not
    // block a later good one with the same key.
    bool twice = std::any_of(list.games.begin(), list.games.end(),
                             [&](const GameInfo& o) { return o.key() == info->key(); });
    if (twice) {
      note(refused, info->key() + " is listed twice");
      continue;
    }
    list.games.push_back(std::move(*info));
  }
  return list;
}

std::optional<BannerSet> readBannerSet(const Json& answer, std::vector<std::string>* refused) {
  auto games = presentGames(answer);
  if (!games) return std::nullopt;
  BannerSet set;
  for (const Json* g : *games) {
    if (!g->is_object()) {
      note(refused, "an entry that is no object");
      continue;
    }
    BannerGame b;
    // Banner entries name the game number "game_id", where the more-games list uses "id_game".
    auto gid = g->find("game_id");
    auto cid = g->find("campaign_id");
    auto game = gid == g->end() ? std::nullopt : wholeNumber(*gid);
    auto campaign = cid == g->end() ? std::nullopt : wholeNumber(*cid);
    if (!game || !campaign) {
      note(refused, "game_id or campaign_id is no whole number");
      continue;
    }
    b.game_id = *game;
    b.campaign_id = *campaign;
    const std::string key = std::to_string(b.campaign_id) + "_" + std::to_string(b.game_id);
    if (!textField(*g, "icon", b.icon) || !textField(*g, "market_url", b.market_url) ||
        !textField(*g, "name", b.name)) {
      note(refused, "a text field of " + key + " is no text");
      continue;
    }
    // An empty name is no plain file name, so a banner entry without an icon is dropped, unlike a
    // more-games entry.
    if (!isPlainFileName(b.icon)) {
      note(refused, key + " has an icon name that is no plain file name: " + rt::net::forLog(b.icon));
      continue;
    }
    if (!isStorePage(b.market_url)) {
      note(refused, key + " links to no store page: " + rt::net::forLog(b.market_url));
      continue;
    }
    set.games.push_back(std::move(b));
  }
  return set;
}

std::optional<GameInfo> readGameInfo(const Json& info) {
  std::string why;
  return gameInfoFrom(info, why);
}

std::vector<std::string> readInstalledGames(std::string_view text, std::vector<std::string>* refused) {
  std::vector<std::string> entries;
  size_t from = 0;
  // After the last piece, from becomes size + 1 and ends the loop. A trailing comma or an empty
  // text gives one empty piece, which is skipped below without a note.
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    entries.emplace_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  std::vector<std::string> out;
  // Walking backwards turns "K1,K2,,K3", with valid keys, into K3, K2, K1.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->empty()) continue;
    if (!isGameKey(*it)) {
      note(refused, *it);
      continue;
    }
    out.push_back(*it);
  }
  return out;
}

bool isGameKey(std::string_view text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

bool isCacheKey(std::string_view text) {
  // The split is at the first "_", so in "7_42_1" the second part is "42_1", which fails the digit
  // test.
  size_t u = text.find('_');
  if (u == std::string_view::npos) return false;
  auto a = text.substr(0, u), b = text.substr(u + 1);
  return allDigits(a) && allDigits(b) && a.size() <= 10 && b.size() <= 10;
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || hasControl(name)) return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  // Two dots in a row are refused anywhere in the name, so "a..b" fails as well.
  if (name.find("..") != std::string_view::npos) return false;
  if (name.find(':') != std::string_view::npos) return false;  // no scheme, no drive
  return true;
}

bool isStorePage(std::string_view url) {
  if (url.empty() || url.size() > 2048 || hasControl(url) || url.find(' ') != std::string_view::npos) return false;
  auto startsWith = [&](std::string_view p) { return url.substr(0, p.size()) == p; };
  constexpr std::string_view market = "market://details?id=";
  if (startsWith(market)) {
    auto rest = url.substr(market.size());
    auto end = rest.find('&');
    auto package = rest.substr(0, end);
    return !package.empty() && std::all_of(package.begin(), package.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '.' || c == '_';
    });
  }
  // Each prefix ends in "/" or "?", so a longer host or path that merely begins alike does not
  // match. The bare prefix with nothing after it is refused.
  for (std::string_view page : {"itms-apps://itunes.apple.com/", "itms-apps://apps.apple.com/",
                                "https://play.google.com/store/apps/details?", "https://apps.apple.com/",
                                "https://itunes.apple.com/"})
    if (startsWith(page)) return url.size() > page.size();
  return false;
}

bool isPictureAddress(std::string_view url) {
  if (hasControl(url)) return false;
  std::string scheme = rt::net::schemeOf(url);
  return (scheme == "http" || scheme == "https") && !rt::net::hostOf(url).empty();
}

}  // namespace ovrilla
