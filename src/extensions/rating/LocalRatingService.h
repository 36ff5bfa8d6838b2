#pragma once
// The rating service that keeps its counts in the game's key/value store and
// asks through a RatingPresenter. Counts belong to one version of the game:
// a new version starts counting afresh. The player is asked when every
// condition of the rules holds (see areConditionsMet) and has neither rated
// this version nor chosen "never".
#include <cstdint>
#include <functional>
#include <memory>

#include "extensions/KeyValueStore.h"
#include "extensions/rating/RatingPresenter.h"
#include "extensions/rating/RatingService.h"

namespace rt::ext {

struct RatingConfig {
  std::string version;              // the running game's version
  std::string ownApplicationId;     // what retrieveApplicationId() finds
  InstallerStore store = InstallerStore::Unknown;
  bool inAppReviewSupported = false;
  // Wall-clock seconds (days must count across runs); tests set their own.
  std::function<int64_t()> nowSeconds;
  // Opens a store address with the system; none means there is no store.
  std::function<bool(const std::string& url)> openUrl;
};

class LocalRatingService final : public RatingService {
 public:
  LocalRatingService(std::shared_ptr<KeyValueStore> store, std::shared_ptr<RatingPresenter> presenter,
                     RatingConfig config);

  bool isSupported() const override { return true; }
  InstallerStore installerStore() const override { return config_.store; }
  void setApplicationId(const std::string& id, AppIdPlatform platform) override;
  void retrieveApplicationId() override;
  std::string applicationId() const override { return appId_; }
  void setAutoPrompt(bool on) override { autoPrompt_ = on; }
  void setRules(const RatingRules& rules) override { rules_ = rules; }
  RatingRules rules() const override { return rules_; }
  void setTexts(const RatingTexts& texts) override { texts_ = texts; }

  bool areConditionsMet() const override;
  bool didRateCurrentVersion() const override { return rated_; }
  void incrementLaunchCount() override;
  void incrementEventCount() override;
  void showRateDialog() override;
  bool isInAppReviewSupported() const override { return config_.inAppReviewSupported; }
  void requestInAppReview() override;
  void openRatingPage() override;
  void reset() override;
  void setListener(std::function<void(RatingEvent)> listener) override { listener_ = std::move(listener); }

  int64_t launchCount() const { return launches_; }
  int64_t eventCount() const { return events_; }
  int64_t daysSinceFirstLaunch() const;
  // The store address openRatingPage() opens; "" without an application id.
  std::string ratingPageUrl() const;

 private:
  void load();
  void startVersion();
  void store(const char* key, int64_t value);
  void emit(RatingEvent event);
  void chosen(RatingChoice choice);
  void maybeAutoPrompt();
  int64_t now() const;

  std::shared_ptr<KeyValueStore> store_;
  std::shared_ptr<RatingPresenter> presenter_;
  RatingConfig config_;
  RatingRules rules_;
  RatingTexts texts_;
  std::function<void(RatingEvent)> listener_;
  std::string appId_;
  AppIdPlatform platform_ = AppIdPlatform::Android;
  bool autoPrompt_ = false;
  bool dialogOpen_ = false;
  // Mirrors of the stored values: a write that fails keeps the run right.
  int64_t launches_ = 0, events_ = 0, firstLaunch_ = 0, remindedAt_ = 0;
  bool rated_ = false, declined_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rt::ext
