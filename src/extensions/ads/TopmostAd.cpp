/*
 * Keeps one ad above the stage's other children and runs its close callback once. show() closes
 * the previous ad, starts listening for additions to the stage and then adds the new ad; close()
 * undoes that and reports last.
 */
#include "extensions/ads/TopmostAd.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"

namespace rt::ext {

void TopmostAd::show(rt::Stage& stage, std::shared_ptr<rt::Container> ad, const std::string& title,
                     std::function<void()> onClosed) {
  close(*state_);
  std::weak_ptr<rt::Container> weakAd = ad;
  rt::Stage* on = &stage;
  state_->raise = stage.on(rt::events::ADDED, [weakAd, on](rt::Event& e) {
    auto a = weakAd.lock();
    auto* added = dynamic_cast<rt::DisplayObject*>(e.target());
    // Adding the ad again moves it to the top. Skipping the ad itself keeps that from setting off
    // another round, and additions deeper in the tree are ignored.
    if (a && added && added != a.get() && added->parent() == on && a->parent() == on) on->addChild(a);
  });
  stage.addChild(ad);
  state_->ad = ad;
  state_->onClosed = std::move(onClosed);
  rt::log("[AdNetwork] test ad \"" + title + "\" on screen");
}

std::function<void(rt::Event&)> TopmostAd::closer() const {
  std::weak_ptr<State> weak = state_;
  return [weak](rt::Event&) {
    if (auto state = weak.lock()) close(*state);
  };
}

void TopmostAd::close(State& state) {
  if (auto ad = state.ad.lock()) {
    if (auto* p = ad->parent(); p && state.raise) p->removeEventListener(rt::events::ADDED, state.raise);
    ad->removeFromParent();
  }
  state.raise.reset();
  state.ad.reset();
  if (!state.onClosed) return;
  // Taken out of the state first, so a callback that closes again or shows another ad does not
  // meet itself.
  auto once = std::move(state.onClosed);
  state.onClosed = nullptr;
  rt::guard("test ad close", once);
}

}  // namespace rt::ext
