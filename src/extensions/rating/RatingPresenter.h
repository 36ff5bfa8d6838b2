#pragma once
// How the rating dialog reaches the screen. The game's display layer
// implements RatingPresenter; ScriptedRatingPresenter answers headless runs
// and tests with the choices it was given.
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "extensions/rating/RatingService.h"

namespace rt::ext {

class RatingPresenter {
 public:
  virtual ~RatingPresenter() = default;
  // onChoice runs once, with the button the player pressed.
  virtual void showRatingDialog(const RatingTexts& texts, std::function<void(RatingChoice)> onChoice) = 0;
};

class ScriptedRatingPresenter final : public RatingPresenter {
 public:
  explicit ScriptedRatingPresenter(double answerDelayMs = 500) : delayMs_(answerDelayMs) {}

  // Each dialog takes the next queued choice, delayMs after it opens; with
  // the queue empty the dialog stays open until answer().
  void queue(RatingChoice choice) { script_.push_back(choice); }
  bool answer(RatingChoice choice);
  bool isShowing() const { return bool(pending_); }
  int shownCount() const { return shown_; }
  const RatingTexts& lastTexts() const { return texts_; }

  void showRatingDialog(const RatingTexts& texts, std::function<void(RatingChoice)> onChoice) override;

 private:
  double delayMs_;
  std::deque<RatingChoice> script_;
  std::function<void(RatingChoice)> pending_;
  RatingTexts texts_;
  int shown_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // timers check it
};

}  // namespace rt::ext
