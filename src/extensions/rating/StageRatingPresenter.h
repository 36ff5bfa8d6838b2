#pragma once
// The rating dialog of a desktop computer, drawn on the game's stage: a
// container "rateDialog" on top of everything with a dark backdrop, a panel
// with the title and the message, and the buttons "rateBtn", "laterBtn" and
// "neverBtn" carrying the three labels. A press on a button closes the
// dialog and gives that choice.
#include <functional>
#include <memory>

#include "extensions/rating/RatingPresenter.h"
#include "runtime/display/Container.h"

namespace rt {
class Stage;
}

namespace rt::ext {

class StageRatingPresenter final : public RatingPresenter {
 public:
  static constexpr const char* kDialogName = "rateDialog";

  // The stage to draw on; by default the running application's.
  explicit StageRatingPresenter(std::function<rt::Stage*()> stage = {});
  // Without a stage nothing is shown and no choice comes (logged).
  void showRatingDialog(const RatingTexts& texts, std::function<void(RatingChoice)> onChoice) override;

  std::shared_ptr<rt::Container> current() const { return current_.lock(); }

 private:
  std::function<rt::Stage*()> stage_;
  std::weak_ptr<rt::Container> current_;
};

}  // namespace rt::ext
