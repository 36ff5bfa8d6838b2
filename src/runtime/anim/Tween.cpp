/*
 * Keeps a list of tweens and moves them on by clock time, not by frame count. Starting a tween
 * records its target values; update works out the progress from the time passed, writes the
 * properties or calls the callback, and drops tweens that have ended.
 */
#include "runtime/anim/Tween.h"

#include <algorithm>

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

namespace rt {
namespace {
enum Prop { X, Y, SX, SY, ROT, ALPHA };

double read(const DisplayObject& o, int p) {
  switch (p) {
    case X: return o.x();
    case Y: return o.y();
    case SX: return o.scaleX();
    case SY: return o.scaleY();
    case ROT: return o.rotation();
    default: return o.alpha();
  }
}

void write(DisplayObject& o, int p, double v) {
  switch (p) {
    case X: o.setX(v); break;
    case Y: o.setY(v); break;
    case SX: o.setScaleX(v); break;
    case SY: o.setScaleY(v); break;
    case ROT: o.setRotation(v); break;
    default: o.setAlpha(v); break;
  }
}
}  // namespace

Tweener& Tweener::instance() {
  static Tweener t;
  return t;
}

TweenPtr Tweener::to(const DisplayObjectPtr& target, double durationMs, const TweenTo& to, Ease ease,
                     std::function<void()> onComplete, double delayMs) {
  auto tw = std::make_shared<Tween>();
  tw->target_ = target;
  tw->start_ = Loop::current().nowMs();
  tw->delay_ = std::max(0.0, delayMs);
  tw->duration_ = std::max(0.0, durationMs);
  tw->ease_ = ease;
  tw->complete_ = std::move(onComplete);
  // Same order as Prop, because the index p becomes the channel's property number.
  const std::optional<double>* vals[] = {&to.x, &to.y, &to.scaleX, &to.scaleY, &to.rotation, &to.alpha};
  for (int p = 0; p < 6; ++p)
    if (*vals[p]) tw->channels_.push_back({p, 0, **vals[p]});

  // Take these properties away from older tweens of the same object.
  for (auto& old : tweens_) {
    // The takeover happens now even if the new tween has a delay, so the older one stops moving
    // shared properties during the wait.
    if (!old->running_ || old->target_.lock() != target) continue;
    bool any = false;
    for (auto& ch : old->channels_) {
      for (auto& mine : tw->channels_)
        if (mine.prop == ch.prop) ch.active = false;
      any = any || ch.active;
    }
    if (!any && !old->update_) old->running_ = false;
  }
  tweens_.push_back(tw);
  return tw;
}

TweenPtr Tweener::progress(double durationMs, Ease ease, std::function<void(double)> onUpdate,
                           std::function<void()> onComplete, double delayMs) {
  auto tw = std::make_shared<Tween>();
  tw->start_ = Loop::current().nowMs();
  tw->delay_ = std::max(0.0, delayMs);
  tw->duration_ = std::max(0.0, durationMs);
  tw->ease_ = ease;
  tw->update_ = std::move(onUpdate);
  tw->complete_ = std::move(onComplete);
  tweens_.push_back(tw);
  return tw;
}

void Tweener::killTweensOf(const DisplayObject* target) {
  for (auto& t : tweens_)
    if (t->target_.lock().get() == target) t->running_ = false;
}

void Tweener::update() { update(Loop::current().nowMs()); }

void Tweener::update(double now) {
  // The copy also keeps the loop valid when a callback adds to or clears the list.
  auto batch = tweens_;  // tweens made by completions start next time
  for (auto& tw : batch) {
    if (!tw->running_) continue;
    double t = now - tw->start_ - tw->delay_;
    if (t < 0) continue;
    auto target = tw->target_.lock();
    // A tween whose object is gone ends without its completion; a progress tween has no target and
    // carries on.
    if (!tw->update_ && !target) {
      tw->running_ = false;
      continue;
    }
    if (!tw->begun_) {  // start values are read when the tween begins
      tw->begun_ = true;
      if (target)
        for (auto& ch : tw->channels_) ch.from = read(*target, ch.prop);
    }
    // After 100 of 400 ms u is 0.25; a zero duration gives 1 at once, without dividing.
    double u = tw->duration_ <= 0 ? 1 : std::min(1.0, t / tw->duration_);
    double e = ease(tw->ease_, u);
    // With e at 0.5, a move from 10 to 50 writes 30; the last step writes the exact target.
    if (target)
      for (auto& ch : tw->channels_)
        if (ch.active) write(*target, ch.prop, u >= 1 ? ch.to : ch.from + (ch.to - ch.from) * e);
    if (tw->update_) guard("tween", [&] { tw->update_(u >= 1 ? 1.0 : e); });
    // Checked again because the callback may have stopped the tween, which then skips its
    // completion. Clearing running_ first means a tween started by the completion finds this one
    // already over.
    if (u >= 1 && tw->running_) {
      tw->running_ = false;
      if (tw->complete_) guard("tween completion", tw->complete_);
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->running_; }), tweens_.end());
}

}  // namespace rt
