/*
 * Derives each step of a transition from the scale, alpha and filters captured at the start, not
 * from the object's current state. The Tweener feeds apply the eased progress, then runs the
 * completion. The object is held weakly: if it goes, the steps do nothing and onDone still runs.
 */
#include "runtime/anim/Transitions.h"

#include <algorithm>

namespace rt {

TweenPtr startTransition(const DisplayObjectPtr& target, const TransitionParams& p, std::function<void()> onDone) {
  if (!target) return nullptr;
  const bool in = p.direction == TransitionDirection::In;
  const double sx = target->scaleX(), sy = target->scaleY(), alpha = target->alpha();
  const auto filters = target->filters();
  std::weak_ptr<DisplayObject> weak = target;
  target->setVisible(true);

  auto apply = [=](double e) {
    auto t = weak.lock();
    if (!t) return;
    double k = in ? e : 1 - e;  // 0 = gone, 1 = fully there
    switch (p.type) {
      case TransitionType::Zoom:
        t->setScaleX(sx * k);
        t->setScaleY(sy * k);
        break;
      case TransitionType::Fade: t->setAlpha(alpha * k); break;
      case TransitionType::Photo: {
        // Overexposed at first, settling into the real colours; the picture
        // is fully opaque from a third of the way in.
        ColorAdjustment adj;
        adj.brightness = 100 * (1 - k);
        adj.contrast = 0;
        // Starting from the captured list each time keeps the adjustments from piling up.
        auto fs = filters;
        fs.insert(fs.begin(), adj.matrix());
        t->setFilters(fs);
        t->setAlpha(alpha * std::min(1.0, k * 3));
        break;
      }
    }
  };
  // The tween writes nothing until a later Tweener update, so the first state is set here.
  apply(0);
  return Tweener::instance().progress(p.durationMs, p.ease, apply, [=] {
    if (auto t = weak.lock()) {
      if (!in) {
        t->setVisible(false);
        t->setScaleX(sx);
        t->setScaleY(sy);
        t->setAlpha(alpha);
      }
      t->setFilters(filters);
    }
    if (onDone) onDone();
  });
}

}  // namespace rt
