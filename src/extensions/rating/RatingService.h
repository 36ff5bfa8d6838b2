#pragma once
// The store-rating service: it counts launches, significant events and days
// since the first launch of this version, says when the player may be asked
// for a rating, shows the rating dialog and remembers the answer.
#include <functional>
#include <string>

#include "extensions/Registry.h"

namespace rt::ext {

enum class InstallerStore { Unknown, Amazon, GooglePlay, AppStore };
enum class AppIdPlatform { Android, Ios };
enum class RatingChoice { Rate, Later, Never };
enum class RatingEvent { RateChosen, LaterChosen, NeverChosen, DialogShown };

struct RatingTexts {
  std::string title = "RATE US";
  std::string message = "Rate and/or Comment this game if you like it!";
  std::string rateLabel = "Rate Now";
  std::string laterLabel = "Not Now";
  std::string neverLabel = "Don't ask again";
};

// When the player may be asked. A negative count or day number switches that
// condition off.
struct RatingRules {
  int launchesUntilPrompt = 2;
  int significantEventsUntilPrompt = 1;
  int daysUntilPrompt = -1;
  int daysBeforeReminding = 1;  // after "later"
};

class RatingService : public Extension {
 public:
  static constexpr const char* kName = "ovrilla.RateBox";
  std::string extensionName() const override { return kName; }

  virtual bool isSupported() const = 0;
  virtual InstallerStore installerStore() const = 0;
  virtual void setApplicationId(const std::string& id, AppIdPlatform platform) = 0;
  // Takes the application's own id from the device.
  virtual void retrieveApplicationId() = 0;
  virtual std::string applicationId() const = 0;

  virtual void setAutoPrompt(bool on) = 0;
  virtual void setRules(const RatingRules& rules) = 0;
  virtual RatingRules rules() const = 0;
  virtual void setTexts(const RatingTexts& texts) = 0;

  virtual bool areConditionsMet() const = 0;
  virtual bool didRateCurrentVersion() const = 0;
  virtual void incrementLaunchCount() = 0;
  virtual void incrementEventCount() = 0;
  virtual void showRateDialog() = 0;
  virtual bool isInAppReviewSupported() const = 0;
  virtual void requestInAppReview() = 0;
  virtual void openRatingPage() = 0;
  // Forgets counts and answers, as for a fresh install of this version.
  virtual void reset() = 0;

  // Events come from the loop.
  virtual void setListener(std::function<void(RatingEvent)> listener) = 0;
};

const char* toText(RatingEvent event);
const char* toText(RatingChoice choice);

}  // namespace rt::ext
