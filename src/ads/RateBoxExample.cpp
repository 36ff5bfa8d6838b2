/*
 * Connects the game to a rating service: it hands over the texts and rules, reports launches and
 * events, and asks for the dialog when the service says the time has come. The constructor does
 * all the setup and keeps the service only if it is supported. A null service_ therefore marks an
 * idle box, and the other methods test it before they act. On the title, titleArrived first checks
 * the conditions and then counts the visit.
 */
#include "ads/RateBoxExample.h"

#include "localization/LocalizationGAMETITLE.h"
#include "localization/TextCase.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Log.h"

namespace ovrilla {

namespace {

void log(const std::string& line) { rt::log(std::string(RateBoxExample::LOG_PREFIX) + line); }

// The table's text for the key, or the default when it has none; then the
// first character upper case.
std::string tableText(std::string_view key, const std::string& fallback) {
  auto text = LocalizationGAMETITLE::INS().getTxt(key);
  // An empty entry counts as a missing one, so a blank row in the table cannot leave a button
  // without words.
  std::string chosen = text && !text->empty() ? *text : fallback;
  return applyCaseMode(chosen, CASE_UP_FIRST);
}

}  // namespace

RateBoxExample* RateBoxExample::ins = nullptr;

// The texts and ins are set before the support check, so they are filled in even when the box
// stays idle.
RateBoxExample::RateBoxExample(std::shared_ptr<rt::ext::RatingService> service, Settings s) {
  using G = LocalizationGAMETITLE;
  Title = tableText(G::IDS_TR_RATE_US, s.title);
  Message = tableText(G::IDS_TR_RATE_AND_COMMENT, s.message);
  LabelRate = tableText(G::IDS_TR_RATE_NOW, s.labelRate);
  AskMeLater = tableText(G::IDS_TR_NOT_NOW, s.askMeLater);
  NeverAskAgain = tableText(G::IDS_TR_DO_NOT_ASK_AGAIN, s.neverAskAgain);
  ins = this;
  if (!service || !service->isSupported()) {
    log("RateBox is not supported on this platform (not android or ios!)");
    return;
  }
  service_ = std::move(service);
  using rt::ext::InstallerStore;
  const InstallerStore store = service_->installerStore();
  // An unknown store is treated like the App Store; any other store takes the Android id.
  const bool ios = store == InstallerStore::AppStore || store == InstallerStore::Unknown;
  if (s.applicationId)
    service_->setApplicationId(*s.applicationId, ios ? rt::ext::AppIdPlatform::Ios : rt::ext::AppIdPlatform::Android);
  service_->setAutoPrompt(false);
  service_->retrieveApplicationId();
  rt::ext::RatingRules rules;
  rules.launchesUntilPrompt = s.launchesUntilPrompt;
  rules.daysUntilPrompt = s.daysUntilPrompt;
  // timeBeforeReminding is therefore counted in days: the default of 1 is one day.
  rules.daysBeforeReminding = s.timeBeforeReminding;
  rules.significantEventsUntilPrompt = s.significantEventsUntilPrompt;
  service_->setRules(rules);
  service_->setTexts({Title, Message, LabelRate, AskMeLater, NeverAskAgain});
  // The application's listener holds the service weakly, so it does not prolong the service's life
  // and does nothing once the service is gone.
  std::weak_ptr<rt::ext::RatingService> weak = service_;
  onActivate_ = rt::NativeApp::instance().on(rt::events::ACTIVATE, [weak](rt::Event&) {
    if (auto svc = weak.lock()) svc->incrementLaunchCount();
  });
  service_->setListener([](rt::ext::RatingEvent e) {
    switch (e) {
      case rt::ext::RatingEvent::RateChosen: log("User did rate!"); break;
      case rt::ext::RatingEvent::LaterChosen: log("user declined to rate."); break;
      case rt::ext::RatingEvent::NeverChosen: log("user will never rate!"); break;
      case rt::ext::RatingEvent::DialogShown: log("Prompt is showing"); break;
    }
  });
}

// The application and possibly the service live on after the box, so both listeners are taken off.
// ins is cleared only if it still points here; a box made later keeps its place.
RateBoxExample::~RateBoxExample() {
  if (onActivate_) rt::NativeApp::instance().removeEventListener(rt::events::ACTIVATE, onActivate_);
  if (service_) service_->setListener(nullptr);
  if (ins == this) ins = nullptr;
}

bool RateBoxExample::areRatingConditionsMet() const { return service_ && service_->areConditionsMet(); }

// Does not look at the conditions itself; titleArrived does that before calling. The in-app review
// is preferred, and the service's own dialog is used where there is none.
void RateBoxExample::showRatingDialog() {
  if (!service_) return;
  log("Showing dialog...");
  if (service_->isInAppReviewSupported())
    service_->requestInAppReview();
  else
    service_->showRateDialog();
}

void RateBoxExample::incrementEventCounter() {
  if (!service_) return;
  service_->incrementEventCount();
  log("incremented event count.");
}

void RateBoxExample::setAutoPrompt(bool on) {
  if (service_) service_->setAutoPrompt(on);
}

void RateBoxExample::ratingToStore() {
  if (service_) service_->openRatingPage();
}

void RateBoxExample::resetRateBox() {
  if (!service_) return;
  service_->reset();
  log("Reset.");
}

// With one event required and a count starting at 0, the first arrival is checked at 0 and then
// raises the count to 1, so the second is the earliest that can meet that rule.
void RateBoxExample::titleArrived() {
  if (!service_) return;
  if (areRatingConditionsMet() && !didRateCurrentVersion()) showRatingDialog();
  incrementEventCounter();
}

}  // namespace ovrilla
