/*
 * Gives events and choices their short texts and implements the presenter that needs no screen.
 * showRatingDialog() keeps the callback in pending_, and answer() releases it, called either from
 * outside or by a loop timer when a choice is queued.
 */
#include "extensions/rating/RatingPresenter.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

namespace rt::ext {

const char* toText(RatingEvent event) {
  switch (event) {
    case RatingEvent::RateChosen: return "rate";
    case RatingEvent::LaterChosen: return "later";
    case RatingEvent::NeverChosen: return "never";
    case RatingEvent::DialogShown: return "shown";
  }
  return "?";
}

const char* toText(RatingChoice choice) {
  switch (choice) {
    case RatingChoice::Rate: return "rate";
    case RatingChoice::Later: return "later";
    case RatingChoice::Never: return "never";
  }
  return "?";
}

void ScriptedRatingPresenter::showRatingDialog(const RatingTexts& texts, std::function<void(RatingChoice)> onChoice) {
  ++shown_;
  texts_ = texts;
  pending_ = std::move(onChoice);
  if (script_.empty()) return;
  RatingChoice choice = script_.front();
  script_.pop_front();
  std::weak_ptr<bool> alive = alive_;
  rt::Loop::current().setTimeout(delayMs_, [this, alive, choice] {
    if (alive.lock()) answer(choice);
  });
}

bool ScriptedRatingPresenter::answer(RatingChoice choice) {
  if (!pending_) return false;
  // Taken out before the call, so the callback can open another dialog whose new pending_ is not
  // wiped afterwards.
  auto fn = std::move(pending_);
  pending_ = nullptr;
  rt::guard("rating choice", [&] { fn(choice); });
  return true;
}

}  // namespace rt::ext
