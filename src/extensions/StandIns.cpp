/*
 * Builds the two sets of extensions a run can use and fills a registry with one of them. The
 * desktop set is made from the options and then reached through the registry alone. The fake set
 * stays with its owner as well: addTo registers the same shared objects that set() scripts and
 * report() reads, so a setting made after registration still reaches the game. set() parses its
 * text with the small helpers at the top and passes the result to one fake.
 */
#include "extensions/StandIns.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "extensions/rating/StageRatingPresenter.h"
#include "runtime/core/Log.h"

namespace rt::ext {
namespace {

std::optional<bool> flag(const std::string& v) {
  if (v == "1" || v == "true" || v == "on") return true;
  if (v == "0" || v == "false" || v == "off") return false;
  return std::nullopt;
}

// The whole text must be a number that is not negative: "250" gives 250, but "250ms" gives nothing
// because parsing stops at the m, short of the end. Empty text fails too.
std::optional<double> number(const std::string& v) {
  double out = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (ec != std::errc() || end != v.data() + v.size() || out < 0) return std::nullopt;
  return out;
}

std::vector<std::string> words(const std::string& v) {
  std::istringstream in(v);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

void addDesktopExtensions(Registry& registry, DesktopExtensionOptions options) {
  // Without a store the counters live in memory for this run. The rating service and the promotion
  // plugin share this one store, so their keys must not collide.
  auto store = options.store ? options.store : std::make_shared<MemoryKeyValueStore>();
  auto ads = options.adPresenter ? std::make_shared<DesktopAdNetwork>(options.adPresenter)
                                 : std::make_shared<DesktopAdNetwork>();
  // The log file is set before the network is registered, so no request the game makes through the
  // registry can come too early for it.
  if (!options.adRequestLogPath.empty()) ads->requestLog().setFile(options.adRequestLogPath);
  registry.add(ads);
  registry.add(std::make_shared<DesktopAdvertisingIdService>());
  RatingConfig rating;
  rating.version = options.gameVersion;
  rating.openUrl = options.openUrl;
  rating.ownApplicationId = options.applicationId;
  rating.store = options.installerStore;
  auto presenter = options.ratingPresenter ? options.ratingPresenter : std::make_shared<StageRatingPresenter>();
  registry.add(std::make_shared<LocalRatingService>(store, presenter, rating));
  registry.add(std::make_shared<LocalPromotionPlugin>(store));
  registry.add(std::make_shared<DesktopSaveFileDialog>(options.save));
}

FakeExtensions::FakeExtensions(std::shared_ptr<KeyValueStore> store, std::string gameVersion) {
  if (!store) store = std::make_shared<MemoryKeyValueStore>();
  RatingConfig config;
  config.version = std::move(gameVersion);
  config.ownApplicationId = "com.example.ovrilla";
  // Captures the shared pointer, not the function in it, so a function assigned to *openUrl after
  // construction is still used. Pointing openUrl at another object would not reach this lambda.
  // The member initialisers have already run, so the pointer is set by now.
  config.openUrl = [open = openUrl](const std::string& url) {
    if (open && *open) return (*open)(url);
    rt::log("[RateBox] would open " + url);
    return true;
  };
  // Gets the same ratingDialog that set() drives, which is how rating.next and rating.answer reach
  // this service.
  rating = std::make_shared<LocalRatingService>(store, ratingDialog, config);
  promotion = std::make_shared<FakePromotionPlugin>(store);
}

void FakeExtensions::addTo(Registry& registry) const {
  registry.add(ads);
  registry.add(advertisingId);
  registry.add(rating);
  registry.add(promotion);
  registry.add(album);
  registry.add(wallpaper);
  registry.add(saveDialog);
}

rt::Value FakeExtensions::report(const std::string& key) const {
  if (key == "album.added") return rt::Value(album->picturesAdded());
  if (key == "wallpaper.calls") return rt::Value(int(wallpaper->calls().size()));
  if (key == "wallpaper.lastPath") return rt::Value(wallpaper->lastPath());
  if (key == "save.offers") return rt::Value(int(saveDialog->offers().size()));
  return {};
}

bool FakeExtensions::set(const std::string& key, const std::string& value) {
  // Parsed both ways up front, since "1" is a valid flag and a valid number; the key decides which
  // is used. A known key whose value did not parse fails its condition and falls through to the
  // last else, like an unknown key.
  auto on = flag(value);
  auto n = number(value);
  bool ok = true;
  if (key == "ads.supported" && on) {
    ads->setSupported(*on);
  } else if (key == "ads.fill" && on) {
    // Turning fill off takes an error code, so the one the network's behaviour currently holds is
    // passed back in.
    if (*on) ads->setFill();
    else ads->setFailure(ads->behaviour().errorCode);
  } else if (key == "ads.error" && n) {
    ads->setFailure(int(*n));
  } else if (key == "ads.latency" && n) {
    ads->setLatencyMs(*n);
  } else if (key == "ads.close" && on) {
    // "0" asks for nothing and counts as success; "1" succeeds only if closeAd does. ads.tap
    // follows the same rule.
    ok = !*on || ads->closeAd();
  } else if (key == "ads.tap" && on) {
    ok = !*on || ads->tapOpenAd();
  } else if (key == "adid.supported" && on) {
    advertisingId->setSupported(*on);
  } else if (key == "adid.answer") {
    auto w = words(value);
    // Missing words get defaults, malformed ones give nothing and fail the setting. "abc 1 250"
    // answers abc with limit true after 250 ms, "abc" alone uses false and 0, and "abc maybe" is
    // refused.
    std::optional<bool> limit = w.size() > 1 ? flag(w[1]) : std::optional<bool>(false);
    std::optional<double> delay = w.size() > 2 ? number(w[2]) : std::optional<double>(0);
    if (w.size() == 1 && w[0] == "never") advertisingId->neverAnswer();
    else if (!w.empty() && w.size() <= 3 && limit && delay) advertisingId->answerAfter(*delay, {w[0], *limit});
    else ok = false;
  } else if (key == "album.supported" && on) {
    album->setSupported(*on);
  } else if (key == "album.next") {
    auto w = words(value);
    // One word takes the default delay of 100, so "error" queues an error after 100 and "error 20"
    // after 20. "never" accepts no delay.
    std::optional<double> delay = w.size() == 2 ? number(w[1]) : std::optional<double>(100);
    std::string answer = w.empty() ? "" : w[0];
    if (w.size() > 2 || !delay) ok = false;
    else if (answer == "complete") album->queue(AlbumResult::Complete, *delay);
    else if (answer == "error") album->queue(AlbumResult::Error, *delay);
    else if (answer == "ioError") album->queue(AlbumResult::IoError, *delay);
    else if (answer == "never" && w.size() == 1) album->answerNever();
    else ok = false;
  } else if (key == "wallpaper.fails" && on) {
    wallpaper->setFails(*on);
  } else if (key == "rating.next") {
    // Queues a choice ahead of the dialog and so needs none open; rating.answer below can fail,
    // because it returns what answer() reports.
    if (value == "rate") ratingDialog->queue(RatingChoice::Rate);
    else if (value == "later") ratingDialog->queue(RatingChoice::Later);
    else if (value == "never") ratingDialog->queue(RatingChoice::Never);
    else ok = false;
  } else if (key == "rating.answer") {
    if (value == "rate") ok = ratingDialog->answer(RatingChoice::Rate);
    else if (value == "later") ok = ratingDialog->answer(RatingChoice::Later);
    else if (value == "never") ok = ratingDialog->answer(RatingChoice::Never);
    else ok = false;
  } else if (key == "save.next") {
    if (value == "saved") saveDialog->queue(SaveOutcome::Saved);
    else if (value == "cancelled") saveDialog->queue(SaveOutcome::Cancelled);
    else if (value == "failed") saveDialog->queue(SaveOutcome::Failed);
    else ok = false;
  } else if (key == "promotion.packageRemoved" && !value.empty()) {
    ok = promotion->sendPackageRemoved(value);
  } else if (key == "promotion.callsFail" && on) {
    promotion->setCallsFail(*on);
  } else {
    ok = false;
  }
  // The one exit for every refusal, so a mistyped script line leaves a trace even when the caller
  // ignores the result.
  if (!ok) rt::log("[StandIns] cannot set " + key + " to \"" + value + "\"");
  return ok;
}

}  // namespace rt::ext
