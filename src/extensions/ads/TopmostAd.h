#pragma once
// One full-screen ad laid on the stage the way a native ad covers the game:
// above everything, also above what the game adds to the stage while it is
// up (a black cover), until its close key takes it away and reports it
// closed, once. Showing a new one closes the old one first.
//
//   TopmostAd top;
//   closeKey->on(rt::events::CLICK, top.closer());
//   top.show(*stage, ad, "interstitial", [] { resume(); });
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/Container.h"
#include "runtime/display/EventDispatcher.h"

namespace rt {
class Stage;
}

namespace rt::ext {

class TopmostAd {
 public:
  void show(rt::Stage& stage, std::shared_ptr<rt::Container> ad, const std::string& title,
            std::function<void()> onClosed);
  // Takes the ad off the stage and reports it closed; nothing when none is up.
  void close() { close(*state_); }
  // A handler for the close key; it holds the ad weakly, so a presenter that
  // goes away leaves a harmless key behind.
  std::function<void(rt::Event&)> closer() const;
  std::shared_ptr<rt::Container> current() const { return state_->ad.lock(); }

 private:
  struct State {
    std::weak_ptr<rt::Container> ad;
    std::function<void()> onClosed;
    rt::Listener raise;  // keeps the ad on top of what the stage is given
  };
  static void close(State& state);
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace rt::ext
