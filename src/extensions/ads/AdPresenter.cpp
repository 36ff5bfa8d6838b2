/*
 * Two ways to end a test ad without a display: a loop timer, or an explicit close() by a script.
 */
#include "extensions/ads/AdPresenter.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

namespace rt::ext {

void NullAdPresenter::showFullScreenAd(const std::string& title, std::function<void()> onClosed) {
  rt::log("[AdNetwork] test ad \"" + title + "\" shown without a screen");
  rt::Loop::current().setTimeout(delayMs_, [onClosed = std::move(onClosed)] {
    rt::guard("test ad close", onClosed);
  });
}

void ManualAdPresenter::showFullScreenAd(const std::string& title, std::function<void()> onClosed) {
  title_ = title;
  onClosed_ = std::move(onClosed);
}

bool ManualAdPresenter::close() {
  if (!onClosed_) return false;
  // Emptied before the call, so a handler that shows the next ad stores its callback without
  // having it wiped afterwards. The explicit null is needed because a moved-from std::function has
  // no specified state.
  auto fn = std::move(onClosed_);
  onClosed_ = nullptr;
  rt::guard("test ad close", fn);
  return true;
}

}  // namespace rt::ext
