#pragma once
// The rating dialog in the game's own art (RateDialog in ads.sym), laid on
// top of the stage as "rateDialog": five stars, the title and the message,
// and three round buttons a child can tell apart without reading: a star
// (`rateBtn`), a clock (`laterBtn`) and a no sign (`neverBtn`), each with
// its label under it. A press on a button closes the dialog and gives that
// choice, once.
#include <functional>
#include <memory>

#include "extensions/rating/RatingPresenter.h"
#include "runtime/display/Container.h"

namespace ovrilla {

class RateDialog final : public rt::ext::RatingPresenter {
 public:
  static constexpr const char* NAME = "rateDialog";
  static constexpr const char* SYMBOL = "RateDialog";

  // Without a stage or without the art nothing is shown and no choice comes
  // (logged).
  void showRatingDialog(const rt::ext::RatingTexts& texts,
                        std::function<void(rt::ext::RatingChoice)> onChoice) override;

  std::shared_ptr<rt::Container> current() const { return current_.lock(); }

 private:
  std::weak_ptr<rt::Container> current_;
};

}  // namespace ovrilla
