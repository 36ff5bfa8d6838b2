#pragma once
// The test ad of a desktop computer, drawn on the game's own stage: a
// full-stage container "testAd" laid on top of everything, with a dark
// backdrop that takes every press, a white panel saying "Test ad" with the
// kind of ad under it, and a close button "closeBtn". Pressing the button
// takes the ad off the stage and reports it closed. A new ad shown while one
// is up closes the old one first. Like a native ad it stays above whatever
// the game adds to the stage while it is up.
#include <functional>
#include <memory>
#include <string>

#include "extensions/ads/AdPresenter.h"
#include "extensions/ads/TopmostAd.h"
#include "runtime/display/Container.h"

namespace rt {
class Stage;
}

namespace rt::ext {

class StageAdPresenter final : public AdPresenter {
 public:
  static constexpr const char* kAdName = "testAd";
  static constexpr const char* kCloseName = "closeBtn";
  // How long an ad stays up when there is no stage to show it on.
  static constexpr double kNoStageCloseMs = 1000;

  // The stage to draw on; by default the running application's.
  explicit StageAdPresenter(std::function<rt::Stage*()> stage = {});
  void showFullScreenAd(const std::string& title, std::function<void()> onClosed) override;

  // The ad on the stage now, or null.
  std::shared_ptr<rt::Container> current() const { return top_.current(); }

 private:
  std::function<rt::Stage*()> stage_;
  TopmostAd top_;
};

}  // namespace rt::ext
