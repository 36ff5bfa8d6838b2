/*
 * Counts launches and events for one game version, decides from them when a rating may be asked
 * for, and carries out the player's answer. The constructor loads the stored counts, or starts
 * afresh when the version differs. Each increment is stored and, with auto prompt on, leads
 * through areConditionsMet() to showRateDialog(). The presenter's answer comes back through
 * chosen(), which records it, tells the listener and may open the store page. Decisions read the
 * members, while the store serves to carry them to the next run.
 */
#include "extensions/rating/LocalRatingService.h"

#include <chrono>

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"
#include "runtime/net/Url.h"

namespace rt::ext {
namespace {

constexpr const char* kVersion = "ratebox.version";
constexpr const char* kLaunches = "ratebox.launches";
constexpr const char* kEvents = "ratebox.events";
constexpr const char* kFirstLaunch = "ratebox.firstLaunch";
constexpr const char* kRemindedAt = "ratebox.remindedAt";
constexpr const char* kRated = "ratebox.rated";
constexpr const char* kDeclined = "ratebox.declined";
constexpr int64_t kDay = 24 * 60 * 60;

}  // namespace

LocalRatingService::LocalRatingService(std::shared_ptr<KeyValueStore> store,
                                       std::shared_ptr<RatingPresenter> presenter, RatingConfig config)
    : store_(std::move(store)), presenter_(std::move(presenter)), config_(std::move(config)) {
  // Replaces a null store, so the other methods can use store_ without checking it; load() right
  // below already does.
  if (!store_) store_ = std::make_shared<MemoryKeyValueStore>();
  load();
}

int64_t LocalRatingService::now() const {
  if (config_.nowSeconds) return config_.nowSeconds();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void LocalRatingService::load() {
  auto version = store_->getText(kVersion);
  // Checked before any count is read, so a missing or different version discards the old counts
  // and answers together.
  if (!version || *version != config_.version) {
    startVersion();
    return;
  }
  launches_ = store_->getInt(kLaunches).value_or(0);
  events_ = store_->getInt(kEvents).value_or(0);
  // Without a stored first launch the days start from now, so daysSinceFirstLaunch() begins at 0.
  firstLaunch_ = store_->getInt(kFirstLaunch).value_or(now());
  remindedAt_ = store_->getInt(kRemindedAt).value_or(0);
  rated_ = store_->getInt(kRated).value_or(0) != 0;
  declined_ = store_->getInt(kDeclined).value_or(0) != 0;
}

void LocalRatingService::startVersion() {
  launches_ = events_ = remindedAt_ = 0;
  rated_ = declined_ = false;
  firstLaunch_ = now();
  // One write with the version: a run that stops before it, or a write the
  // disk refuses, starts afresh next time.
  if (!store_->setMany({{kLaunches, 0},
                        {kEvents, 0},
                        {kFirstLaunch, firstLaunch_},
                        {kRemindedAt, 0},
                        {kRated, 0},
                        {kDeclined, 0},
                        {kVersion, config_.version}}))
    rt::log("[RateBox] could not store the new version's counts; kept for this run");
}

// Callers change the member first, so a failed write costs the value at the next start but not in
// this run.
void LocalRatingService::store(const char* key, int64_t value) {
  if (!store_->setInt(key, value)) rt::log(std::string("[RateBox] could not store ") + key + "; kept for this run");
}

void LocalRatingService::setApplicationId(const std::string& id, AppIdPlatform platform) {
  appId_ = id;
  platform_ = platform;
}

void LocalRatingService::retrieveApplicationId() {
  if (!config_.ownApplicationId.empty()) appId_ = config_.ownApplicationId;
}

int64_t LocalRatingService::daysSinceFirstLaunch() const {
  int64_t elapsed = now() - firstLaunch_;
  // A clock set back gives 0 rather than a negative age. Otherwise whole days are counted: 172799
  // seconds are still 1 day, 172800 are 2.
  return elapsed < 0 ? 0 : elapsed / kDay;
}

// Every enabled condition must hold. With the default rules (2 launches, 1 event, days off) the
// second launch is not enough until one event has been counted too.
bool LocalRatingService::areConditionsMet() const {
  if (rated_ || declined_) return false;
  if (rules_.launchesUntilPrompt >= 0 && launches_ < rules_.launchesUntilPrompt) return false;
  if (rules_.significantEventsUntilPrompt >= 0 && events_ < rules_.significantEventsUntilPrompt) return false;
  if (rules_.daysUntilPrompt >= 0 && daysSinceFirstLaunch() < rules_.daysUntilPrompt) return false;
  // A remindedAt_ of 0 means "later" was not chosen. With a wait of 1 day, "later" at second
  // 1000000 blocks the prompt until second 1086400.
  if (remindedAt_ > 0 && rules_.daysBeforeReminding >= 0 &&
      (now() - remindedAt_) < int64_t(rules_.daysBeforeReminding) * kDay)
    return false;
  return true;
}

void LocalRatingService::incrementLaunchCount() {
  // The count is raised and stored before the check, so the launch that reaches the limit can
  // itself bring up the dialog.
  store(kLaunches, ++launches_);
  maybeAutoPrompt();
}

void LocalRatingService::incrementEventCount() {
  store(kEvents, ++events_);
  maybeAutoPrompt();
}

void LocalRatingService::maybeAutoPrompt() {
  if (autoPrompt_ && areConditionsMet()) showRateDialog();
}

void LocalRatingService::showRateDialog() {
  if (dialogOpen_) {
    rt::log("[RateBox] the rating dialog is already open");
    return;
  }
  if (!presenter_) {
    rt::log("[RateBox] no dialog presenter, nothing shown");
    return;
  }
  // Set before the presenter is called, because a presenter may answer during the call and
  // chosen() must then be the last to write the flag.
  dialogOpen_ = true;
  emit(RatingEvent::DialogShown);
  // The presenter may hold the callback longer than this service lives. The weak pointer expires
  // with alive_, so a late answer does not touch a destroyed object.
  std::weak_ptr<bool> alive = alive_;
  presenter_->showRatingDialog(texts_, [this, alive](RatingChoice choice) {
    if (alive.lock()) chosen(choice);
  });
}

void LocalRatingService::chosen(RatingChoice choice) {
  dialogOpen_ = false;
  switch (choice) {
    case RatingChoice::Rate:
      // Pressing the button counts as having rated, whether or not the store page then opens;
      // areConditionsMet() stays false until reset() or a new version.
      rated_ = true;
      store(kRated, 1);
      emit(RatingEvent::RateChosen);
      openRatingPage();
      break;
    case RatingChoice::Later:
      // The wait restarts from this answer, while launches and events keep their counts.
      remindedAt_ = now();
      store(kRemindedAt, remindedAt_);
      emit(RatingEvent::LaterChosen);
      break;
    case RatingChoice::Never:
      declined_ = true;
      store(kDeclined, 1);
      emit(RatingEvent::NeverChosen);
      break;
  }
}

void LocalRatingService::requestInAppReview() {
  if (!config_.inAppReviewSupported) {
    rt::log("[RateBox] in-app review is not supported here");
    return;
  }
  showRateDialog();
}

std::string LocalRatingService::ratingPageUrl() const {
  if (appId_.empty()) return "";
  std::string id = net::urlEncode(appId_);
  // A known installer store decides the address. For Unknown the platform given with the id
  // decides, so Ios leads to the App Store and Android to Google Play.
  switch (config_.store) {
    case InstallerStore::Amazon: return "https://www.amazon.com/gp/mas/dl/android?p=" + id;
    case InstallerStore::AppStore: return "https://apps.apple.com/app/id" + id + "?action=write-review";
    case InstallerStore::GooglePlay: return "https://play.google.com/store/apps/details?id=" + id;
    case InstallerStore::Unknown: break;
  }
  return platform_ == AppIdPlatform::Ios ? "https://apps.apple.com/app/id" + id + "?action=write-review"
                                         : "https://play.google.com/store/apps/details?id=" + id;
}

void LocalRatingService::openRatingPage() {
  std::string url = ratingPageUrl();
  if (url.empty()) {
    rt::log("[RateBox] no application id, no rating page to open");
    return;
  }
  if (!config_.openUrl) {
    rt::log("[RateBox] no store on this device for " + url);
    return;
  }
  bool ok = false;
  // ok starts as false, so a call that ends without giving a result is logged as a failure.
  rt::guard("open rating page", [&] { ok = config_.openUrl(url); });
  if (!ok) rt::log("[RateBox] could not open " + url);
}

// The application id, rules, texts and listener are kept; counts and answers are cleared and the
// first launch becomes now.
void LocalRatingService::reset() { startVersion(); }

void LocalRatingService::emit(RatingEvent event) {
  std::weak_ptr<bool> alive = alive_;
  // Posted, so the listener does not run in the middle of showRateDialog() or chosen(). listener_
  // is read at delivery: a listener replaced in the meantime gets the event instead of the old
  // one.
  rt::Loop::current().post([this, alive, event] {
    if (alive.lock() && listener_) rt::guard("rating listener", [&] { listener_(event); });
  });
}

}  // namespace rt::ext
