#pragma once
// The ad network on a desktop computer: every load fills with a test ad after
// a short pause, shown full screen on the stage with a close button
// (StageAdPresenter). No real network is contacted; every request is logged
// with its flags.
#include "extensions/ads/SimulatedAdNetwork.h"
#include "extensions/ads/StageAdPresenter.h"

namespace rt::ext {

class DesktopAdNetwork final : public SimulatedAdNetwork {
 public:
  static constexpr double kLoadMs = 800;
  explicit DesktopAdNetwork(std::shared_ptr<AdPresenter> presenter = std::make_shared<StageAdPresenter>())
      : SimulatedAdNetwork(std::move(presenter), AdBehaviour{}) {
    behaviour().latencyMs = kLoadMs;
  }
};

// The ad network for tests and the autopilot: fill, failure and latency are
// set by the script, and an ad stays open until closeAd() (the default
// presenter is a ManualAdPresenter).
class FakeAdNetwork final : public SimulatedAdNetwork {
 public:
  FakeAdNetwork() : SimulatedAdNetwork(nullptr, AdBehaviour{}), manual_(std::make_shared<ManualAdPresenter>()) {
    setPresenter(manual_);
    behaviour().latencyMs = 100;
  }

  void setFill() { behaviour().fill = true; }
  void setFailure(int errorCode) {
    behaviour().fill = false;
    behaviour().errorCode = errorCode;
  }
  void setLatencyMs(double ms) { behaviour().latencyMs = ms; }
  void setSupported(bool on) { behaviour().supported = on; }
  // Closes the ad on screen; false when none is open.
  bool closeAd() { return manual_->close(); }
  bool isAdShowing() const { return manual_->isShowing(); }

 private:
  std::shared_ptr<ManualAdPresenter> manual_;
};

}  // namespace rt::ext
