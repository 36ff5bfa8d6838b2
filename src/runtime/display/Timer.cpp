/*
 * Drives a repeating loop interval; id_ is nonzero while it runs, and count_ survives stop and
 * start.
 */
#include "runtime/display/Timer.h"

namespace rt {

void Timer::start() {
  if (id_) return;
  // The destructor stops the interval, so `this` outlives every call.
  id_ = Loop::current().setInterval(delay_, [this] { fire(); });
}

void Timer::stop() {
  if (!id_) return;
  if (Loop::exists()) Loop::current().clearTimer(id_);
  id_ = 0;
}

void Timer::reset() {
  stop();
  count_ = 0;
}

void Timer::setDelay(double ms) {
  bool was = running();
  stop();
  delay_ = ms;
  if (was) start();
}

void Timer::fire() {
  ++count_;
  Event t(events::TIMER);
  dispatchEvent(t);
  if (repeatCount_ > 0 && count_ >= repeatCount_) {
    // Stopped first, because start() called from a complete listener would return at once while
    // id_ is set.
    stop();
    Event c(events::TIMER_COMPLETE);
    dispatchEvent(c);
  }
}

}  // namespace rt
