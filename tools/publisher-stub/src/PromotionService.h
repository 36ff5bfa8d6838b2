#pragma once
// The promotion service of the stand-in, answered from a catalogue of the
// publisher's games (data/promvista/catalogue.json): authentication with the
// first banner set and the more-games list, the more-games list, the banner
// sets (a new set of three games on every request), and the click,
// impression and package reports, which it records.
//
// A control route changes its answers while a run goes on:
//   POST /_stub/promotion {"auth": "wrong_key", "moreapps": "hostile", "banners": "overcount",
//                          "banner_version": 1, "banner_align": 1}
//   GET /_stub/promotion           the current answers and every recorded report
//   DELETE /_stub/promotion        back to the catalogue's answers, reports forgotten
// auth: "key" (success only for the catalogue's game keys), "ok", "wrong_key".
// moreapps and banners: "normal", "overcount" (total larger than the games sent),
// "hostile" (entries with file: and javascript: links, icon names with "../",
// numbers that are paths), "empty" (total 0), "no_games" (no games at all).
// Faults of the fault table apply to these routes as to every other.
#include <filesystem>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "PublisherStub.h"

namespace stub {

class PromotionService {
 public:
  explicit PromotionService(std::filesystem::path dataDir);
  // Sets the responders and the control route; before server.start().
  void install(PublisherStub& server);

  // The answers, as the game's requests would get them (base: the stub's address).
  nlohmann::ordered_json authAnswer(const Params& query, const std::string& base);
  nlohmann::ordered_json moreAppsAnswer(const std::string& base);
  nlohmann::ordered_json bannerAnswer();

  // Changes the answers; false (with error) for an unknown name or value.
  bool configure(const nlohmann::json& settings, std::string& error);
  void reset();
  nlohmann::ordered_json status() const;

 private:
  nlohmann::ordered_json catalogue() const;
  nlohmann::ordered_json moreAppsList(const nlohmann::ordered_json& cat, const std::string& base) const;
  nlohmann::ordered_json bannerSet(const nlohmann::ordered_json& cat);
  void record(const Incoming& in);

  std::filesystem::path dataDir_;
  mutable std::mutex mutex_;
  std::string auth_ = "key", moreapps_ = "normal", banners_ = "normal";
  int bannerVersion_ = 0, bannerAlign_ = 0;  // 0: the catalogue's
  bool alignSet_ = false;
  size_t nextBanner_ = 0;
  nlohmann::ordered_json reports_ = nlohmann::ordered_json::array();
};

}  // namespace stub
