#pragma once
// How a test ad reaches the screen. The game's display layer implements
// AdPresenter (a full-screen panel with the title and a close button);
// NullAdPresenter stands in for headless runs and "closes" after a delay.
#include <functional>
#include <string>

namespace rt::ext {

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  // Shows the ad; onClosed runs once, when the player closes it.
  virtual void showFullScreenAd(const std::string& title, std::function<void()> onClosed) = 0;
};

// Nothing on screen: the ad closes itself delayMs later, in loop time.
class NullAdPresenter final : public AdPresenter {
 public:
  explicit NullAdPresenter(double delayMs = 1000) : delayMs_(delayMs) {}
  void showFullScreenAd(const std::string& title, std::function<void()> onClosed) override;

 private:
  double delayMs_;
};

// Holds the ad open until the script closes it (autopilot and tests).
class ManualAdPresenter final : public AdPresenter {
 public:
  void showFullScreenAd(const std::string& title, std::function<void()> onClosed) override;
  bool isShowing() const { return bool(onClosed_); }
  const std::string& title() const { return title_; }
  // Presses the close button; false when no ad is up.
  bool close();

 private:
  std::function<void()> onClosed_;
  std::string title_;
};

}  // namespace rt::ext
