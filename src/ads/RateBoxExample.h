#pragma once
// The prompt that asks the player to rate the game in the store, through the
// device's rating extension (which keeps the launch and event counts and
// decides when the conditions are met). The game makes one where ads are
// supported and calls titleArrived() on every arrival at the title: the
// dialog is shown when the conditions are met, and after that check the
// visit is counted as a significant event, so an event counted on one visit
// can satisfy the conditions only on a later one.
//
//   auto box = std::make_shared<RateBoxExample>(ratingService);   // Android
//   box->titleArrived();
//
// The texts come from the game's table (IDS_TR_RATE_US ...) with the English
// defaults below; every activation of the application counts as a launch.
#include <memory>
#include <optional>
#include <string>

#include "extensions/rating/RatingService.h"
#include "runtime/display/EventDispatcher.h"

namespace ovrilla {

class RateBoxExample {
 public:
  static constexpr const char* LOG_PREFIX = "[RateBox] ";

  struct Settings {
    std::optional<std::string> applicationId;  // none: the game passes none (Android)
    std::string title = "RATE US";
    std::string message = "Rate and/or Comment this game if you like it!";
    std::string labelRate = "Rate Now";
    std::string askMeLater = "Not Now";
    std::string neverAskAgain = "Don't ask again";
    int launchesUntilPrompt = 2;
    int significantEventsUntilPrompt = 1;
    int daysUntilPrompt = -1;
    int timeBeforeReminding = 1;
  };

  // The prompt made last (null before the first, or when it went).
  static RateBoxExample* ins;

  // service null or not supported: logged, and the prompt does nothing.
  RateBoxExample(std::shared_ptr<rt::ext::RatingService> service, Settings settings);
  explicit RateBoxExample(std::shared_ptr<rt::ext::RatingService> service)
      : RateBoxExample(std::move(service), Settings()) {}
  ~RateBoxExample();
  RateBoxExample(const RateBoxExample&) = delete;
  RateBoxExample& operator=(const RateBoxExample&) = delete;

  std::string Title, Message, LabelRate, AskMeLater, NeverAskAgain;

  bool isSupported() const { return bool(service_); }
  bool areRatingConditionsMet() const;
  bool didRateCurrentVersion() const { return false; }
  void showRatingDialog();
  void incrementEventCounter();
  void setAutoPrompt(bool on = true);
  void ratingToStore();
  void resetRateBox();
  void enableInlineStoreView() {}

  // The title's check: the dialog when the conditions are met, then the event.
  void titleArrived();

 private:
  std::shared_ptr<rt::ext::RatingService> service_;
  rt::Listener onActivate_;
};

}  // namespace ovrilla
