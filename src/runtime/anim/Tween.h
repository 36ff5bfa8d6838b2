#pragma once
// Time-based tweens of x, y, scale, rotation and alpha, and custom tweens
// driven by a progress callback. One juggler (Tweener) advances them all on
// the loop's clock. A new tween of a property replaces the running one on the
// same object: the old tween stops animating it and, once it animates
// nothing, ends without its completion.
//
//   rt::Tweener::instance().to(bubble, 400, {.scaleX = 1, .scaleY = 1}, rt::Ease::QuintOut);
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/art/Easing.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

struct TweenTo {
  std::optional<double> x{}, y{}, scaleX{}, scaleY{}, rotation{}, alpha{};
};

class Tween {
 public:
  bool running() const { return running_; }
  // Ends the tween where it is; no completion.
  void stop() { running_ = false; }

 private:
  friend class Tweener;
  std::weak_ptr<DisplayObject> target_;
  double start_ = 0, delay_ = 0, duration_ = 0;
  Ease ease_ = Ease::QuintOut;
  bool running_ = true, begun_ = false;
  struct Channel {
    int prop;  // index into the property table
    double from = 0, to = 0;
    bool active = true;
  };
  std::vector<Channel> channels_;
  std::function<void(double)> update_;
  std::function<void()> complete_;
};

using TweenPtr = std::shared_ptr<Tween>;

class Tweener {
 public:
  static Tweener& instance();

  TweenPtr to(const DisplayObjectPtr& target, double durationMs, const TweenTo& to, Ease ease = Ease::QuintOut,
              std::function<void()> onComplete = {}, double delayMs = 0);
  // A tween of nothing but a callback given the eased progress 0..1.
  TweenPtr progress(double durationMs, Ease ease, std::function<void(double)> onUpdate,
                    std::function<void()> onComplete = {}, double delayMs = 0);
  void killTweensOf(const DisplayObject* target);
  // Advances every tween to the loop's current time.
  void update();
  void update(double nowMs);
  size_t active() const { return tweens_.size(); }
  void clear() { tweens_.clear(); }

 private:
  std::vector<TweenPtr> tweens_;
};

}  // namespace rt
