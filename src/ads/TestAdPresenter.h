#pragma once
// The desktop's test ad in the game's art (TestAd in ads.sym), standing in
// for the ad network's own: a full-stage "testAd" with the heading, the kind
// of ad and the close key "closeBtn". Like a native ad it stays above
// whatever the game lays on the stage while it is up; pressing the key takes
// it away and reports it closed, once.
#include <functional>
#include <memory>
#include <string>

#include "extensions/ads/AdPresenter.h"
#include "extensions/ads/TopmostAd.h"

namespace ovrilla {

class TestAdPresenter final : public rt::ext::AdPresenter {
 public:
  static constexpr const char* NAME = "testAd";
  static constexpr const char* CLOSE = "closeBtn";
  static constexpr const char* SYMBOL = "TestAd";

  // Draws the ad's pictures ahead where frames are drawn every frame: it
  // comes up over a busy screen.
  TestAdPresenter();
  // Without a stage or the art the ad closes by itself a second later.
  void showFullScreenAd(const std::string& title, std::function<void()> onClosed) override;

 private:
  rt::ext::TopmostAd top_;
};

}  // namespace ovrilla
