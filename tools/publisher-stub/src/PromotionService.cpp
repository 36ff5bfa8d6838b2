/*
 * Answers the promotion routes from a catalogue file, read anew for each answer that needs it, and
 * bends the answers by settings that can change while the server runs. The public answer methods
 * read the catalogue first and then lock mutex_ around the list builders, which rely on their
 * caller holding it. The same lock covers the settings, the banner position and the recorded
 * reports. install hands the server lambdas that keep this object's address, so the object has to
 * live as long as requests are served.
 */
#include "PromotionService.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace stub {

namespace {

using ojson = nlohmann::ordered_json;

constexpr const char* kJson = "application/json; charset=utf-8";

// By default dump throws on bytes that are not UTF-8; the replace handler writes a substitute
// character, so that text recorded from a request cannot turn an answer into an exception.
Answer jsonAnswer(const ojson& body, int status = 200) {
  Answer a;
  a.status = status;
  a.contentType = kJson;
  a.body = body.dump(-1, ' ', false, ojson::error_handler_t::replace) + "\n";
  return a;
}

bool oneOf(const std::string& v, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed)
    if (v == a) return true;
  return false;
}

// Entries no game should take: links that are no store page, icon names that
// leave their folder, numbers that are paths.
ojson hostileMoreApps(const std::string& base) {
  // The entries share this ordinary address except where the icon is the bad part, so each has a
  // single thing wrong and a run can tell which check let it through.
  const std::string icon = base + "/images/uploads/game_101.png";
  return ojson::array({
      {{"campaign_id", 90}, {"id_game", 901}, {"title", "File Link"}, {"icon_url", icon},
       {"icon_last_update", "2026-12-01"}, {"market_url", "file:///etc/passwd"}, {"priority", 0}, {"featured", 1}},
      {{"campaign_id", 91}, {"id_game", 902}, {"title", "Script Link"}, {"icon_url", icon},
       {"icon_last_update", "2026-12-01"}, {"market_url", "javascript:alert(1)"}, {"priority", 0}, {"featured", 1}},
      {{"campaign_id", "92/../../outside"}, {"id_game", 903}, {"title", "Path Number"}, {"icon_url", icon},
       {"icon_last_update", "2026-12-01"}, {"market_url", "market://details?id=com.ovrilla.example.Path"},
       {"priority", 0}, {"featured", 0}},
      {{"campaign_id", 93}, {"id_game", 904}, {"title", "File Icon"}, {"icon_url", "file:///etc/passwd"},
       {"icon_last_update", "2026-12-01"}, {"market_url", "market://details?id=com.ovrilla.example.FileIcon"},
       {"priority", 0}, {"featured", 0}},
  });
}

// Banner icons are bare file names, not full addresses as in the list above. Two entries therefore
// carry a folder in the name, and the other two a bad link.
ojson hostileBanners() {
  return ojson::array({
      {{"game_id", 901}, {"icon", "../../../etc/passwd"}, {"campaign_id", 90},
       {"market_url", "market://details?id=com.ovrilla.example.Up"}, {"name", "Up And Out"}},
      {{"game_id", 902}, {"icon", "sub/game_101.png"}, {"campaign_id", 91},
       {"market_url", "market://details?id=com.ovrilla.example.Sub"}, {"name", "Sub Folder"}},
      {{"game_id", 903}, {"icon", "game_101.png"}, {"campaign_id", 92}, {"market_url", "javascript:alert(1)"},
       {"name", "Script Link"}},
      {{"game_id", 904}, {"icon", "game_101.png"}, {"campaign_id", 93}, {"market_url", "file:///etc/passwd"},
       {"name", "File Link"}},
  });
}

}  // namespace

PromotionService::PromotionService(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

// A missing file, bad JSON or a document without a games array all give an empty catalogue, so
// callers can index cat["games"] without a check. Only dataDir_ is used, which is set once in the
// constructor, so no lock is needed.
ojson PromotionService::catalogue() const {
  std::ifstream in(dataDir_ / "promvista" / "catalogue.json");
  std::ostringstream text;
  text << in.rdbuf();
  auto doc = ojson::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("games") || !doc["games"].is_array()) {
    std::fprintf(stderr, "[publisher-stub] promvista/catalogue.json is missing or broken\n");
    return ojson{{"games", ojson::array()}, {"game_keys", ojson::array()}};
  }
  return doc;
}

// Call with mutex_ held, since it reads moreapps_.
ojson PromotionService::moreAppsList(const ojson& cat, const std::string& base) const {
  ojson games = ojson::array();
  for (const auto& g : cat["games"]) {
    // A key missing from the catalogue entry gets the default given here, so every entry sent has
    // all eight fields.
    games.push_back({{"campaign_id", g.value("campaign_id", 0)},
                     {"id_game", g.value("id_game", 0)},
                     {"title", g.value("title", "")},
                     {"icon_url", base + "/images/uploads/" + g.value("icon", "")},
                     {"icon_last_update", g.value("icon_last_update", "")},
                     {"market_url", g.value("market_url", "")},
                     {"priority", g.value("priority", 0)},
                     {"featured", g.value("featured", 0)}});
  }
  if (moreapps_ == "hostile") {
    // The bad entries go first and the catalogue's games follow in their own order.
    ojson all = hostileMoreApps(base);
    for (auto& g : games) all.push_back(g);
    games = all;
  }
  // Two different ways of having nothing: "empty" sends a games array without entries, "no_games"
  // sends no games key at all.
  if (moreapps_ == "empty") return {{"total", 0}, {"games", ojson::array()}};
  if (moreapps_ == "no_games") return {{"total", 0}, {"error", "no campaign for this game"}};
  // With 5 games "overcount" claims 35 and still sends 5.
  const size_t total = games.size() + (moreapps_ == "overcount" ? 30 : 0);
  return {{"total", total}, {"games", games}};
}

// Call with mutex_ held: it moves nextBanner_, where the next set starts. With five games and sets
// of three, the first set takes indexes 0, 1, 2, the second 3, 4, 0 and the third 1, 2, 3.
ojson PromotionService::bannerSet(const ojson& cat) {
  const auto& all = cat["games"];
  const size_t size = cat.value("banner_size", 3);
  ojson games = ojson::array();
  // The ordinary set is appended to the bad entries, so with a size of three the answer holds 4 +
  // 3 = 7 banners.
  if (banners_ == "hostile") games = hostileBanners();
  // With fewer games than the set's size the index wraps within one set: two games and a size of
  // three give 0, 1, 0. The test for an empty catalogue keeps the modulo from dividing by zero.
  for (size_t i = 0; i < size && !all.empty(); ++i) {
    const auto& g = all[(nextBanner_ + i) % all.size()];
    games.push_back({{"game_id", g.value("id_game", 0)},
                     {"icon", g.value("icon", "")},
                     {"campaign_id", g.value("campaign_id", 0)},
                     {"market_url", g.value("market_url", "")},
                     {"name", g.value("title", "")}});
  }
  // Moves on even when the answer below carries no games, so going back to "normal" continues with
  // a later set.
  if (!all.empty()) nextBanner_ = (nextBanner_ + size) % all.size();
  if (banners_ == "empty") return {{"total", 0}, {"games", ojson::array()}};
  if (banners_ == "no_games") return {{"total", 0}, {"error", "no campaign"}};
  const size_t total = games.size() + (banners_ == "overcount" ? 9 : 0);
  return {{"total", total}, {"games", games}};
}

// A successful authentication uses up a banner set just as bannerAnswer does, so the next banner
// request gets the set after it. A refused one leaves the position alone.
ojson PromotionService::authAnswer(const Params& query, const std::string& base) {
  const ojson cat = catalogue();
  std::lock_guard lock(mutex_);
  bool known = false;
  if (const std::string* key = findParam(query, "key"))
    for (const auto& k : cat.value("game_keys", ojson::array()))
      if (k.is_string() && k.get<std::string>() == *key) known = true;
  // "ok" succeeds with or without a key, "key" needs one from the catalogue, and "wrong_key"
  // matches neither test and always fails.
  const bool success = auth_ == "ok" || (auth_ == "key" && known);
  if (!success) return {{"success", false}, {"error", "unknown game key"}};
  // For the version 0 can stand for "not set", but 0 is an alignment that can be chosen, so that
  // setting needs the separate flag alignSet_.
  return {{"success", true},
          {"master_id", cat.value("master_id", 7)},
          {"banner_version", bannerVersion_ ? bannerVersion_ : cat.value("banner_version", 2)},
          {"banner_align", alignSet_ ? bannerAlign_ : cat.value("banner_align", 0)},
          {"image_h", cat.value("image_h", "")},
          {"image_v", cat.value("image_v", "")},
          {"banners", bannerSet(cat)},
          {"moreapps", moreAppsList(cat, base)}};
}

ojson PromotionService::moreAppsAnswer(const std::string& base) {
  const ojson cat = catalogue();
  std::lock_guard lock(mutex_);
  return moreAppsList(cat, base);
}

ojson PromotionService::bannerAnswer() {
  const ojson cat = catalogue();
  std::lock_guard lock(mutex_);
  return bannerSet(cat);
}

// Reports pile up in order of arrival until reset empties them.
void PromotionService::record(const Incoming& in) {
  std::lock_guard lock(mutex_);
  reports_.push_back({{"route", in.route}, {"query", paramsToJson(in.query)}, {"form", paramsToJson(in.form)}});
}

// Names left out of settings keep their current values, and an empty object is accepted without
// changing anything.
bool PromotionService::configure(const nlohmann::json& settings, std::string& error) {
  if (!settings.is_object()) {
    error = "the settings are no object";
    return false;
  }
  std::lock_guard lock(mutex_);
  // Checked first, so that a refused table changes nothing.
  for (const auto& [name, value] : settings.items()) {
    const bool text = value.is_string();
    const std::string v = text ? value.get<std::string>() : "";
    bool ok = false;
    if (name == "auth") ok = text && oneOf(v, {"key", "ok", "wrong_key"});
    else if (name == "moreapps" || name == "banners")
      ok = text && oneOf(v, {"normal", "overcount", "hostile", "empty", "no_games"});
    else if (name == "banner_version") ok = value.is_number_integer() && (value == 0 || value == 1 || value == 2);
    else if (name == "banner_align") ok = value.is_number_integer() && value >= -1 && value <= 1;
    // ok stays false for a name that no branch knows, so unknown names and bad values leave by the
    // same way.
    if (!ok) {
      error = "cannot set " + name + " to " + value.dump();
      return false;
    }
  }
  for (const auto& [name, value] : settings.items()) {
    // The types were checked by the first loop, so no get can throw here and leave the settings
    // half changed.
    if (name == "auth") auth_ = value.get<std::string>();
    if (name == "moreapps") moreapps_ = value.get<std::string>();
    if (name == "banners") banners_ = value.get<std::string>();
    if (name == "banner_version") bannerVersion_ = value.get<int>();
    if (name == "banner_align") {
      bannerAlign_ = value.get<int>();
      // Only reset clears this again; setting banner_align to 0 means alignment 0 and not the
      // catalogue's.
      alignSet_ = true;
    }
  }
  return true;
}

// These values repeat the initial ones in the class and have to be kept in step with them. Setting
// the banner position back to 0 makes the sets repeat from the start.
void PromotionService::reset() {
  std::lock_guard lock(mutex_);
  auth_ = "key";
  moreapps_ = banners_ = "normal";
  bannerVersion_ = bannerAlign_ = 0;
  alignSet_ = false;
  nextBanner_ = 0;
  reports_ = ojson::array();
}

// banner_align is null while the catalogue's value applies; banner_version shows 0 for the same
// case.
ojson PromotionService::status() const {
  std::lock_guard lock(mutex_);
  return {{"auth", auth_},
          {"moreapps", moreapps_},
          {"banners", banners_},
          {"banner_version", bannerVersion_},
          {"banner_align", alignSet_ ? ojson(bannerAlign_) : ojson()},
          {"reports", reports_}};
}

// The address is asked for on each request and not stored here, because with port 0 the port is
// not known until the server has started.
void PromotionService::install(PublisherStub& server) {
  PublisherStub* stub = &server;
  server.setPromotionRoute("getAuth/index",
                           [this, stub](const Incoming& in) { return jsonAnswer(authAnswer(in.query, stub->baseUrl())); });
  server.setPromotionRoute("campaign/viewMoreapps",
                           [this, stub](const Incoming&) { return jsonAnswer(moreAppsAnswer(stub->baseUrl())); });
  server.setPromotionRoute("campaign/view", [this](const Incoming&) { return jsonAnswer(bannerAnswer()); });
  // The five report routes share one handler, which records whatever was sent and reports success.
  for (const char* r : {"sendData/click", "sendData/impression", "sendData/moreappsClick",
                        "sendData/moreappsImpression", "sendData/packageRemove"})
    server.setPromotionRoute(r, [this](const Incoming& in) {
      record(in);
      return jsonAnswer({{"success", true}});
    });

  server.addControlRoute("GET", "/_stub/promotion", [this](const Incoming&) { return jsonAnswer(status()); });
  server.addControlRoute("POST", "/_stub/promotion", [this](const Incoming& in) {
    auto doc = nlohmann::json::parse(in.body, nullptr, false);
    std::string error;
    if (doc.is_discarded()) error = "the body is no JSON";
    // configure is reached only with a parsed body. Success answers with the resulting settings,
    // so the client sees the effect without a second request; a refusal answers 400 with the
    // reason.
    if (error.empty() && configure(doc, error)) return jsonAnswer(status());
    std::fprintf(stderr, "[publisher-stub] promotion settings refused: %s\n", error.c_str());
    return jsonAnswer({{"error", error}}, 400);
  });
  server.addControlRoute("DELETE", "/_stub/promotion", [this](const Incoming&) {
    reset();
    return jsonAnswer(status());
  });
}

}  // namespace stub
