#pragma once
// A timer object in the familiar style: every `delay` ms it dispatches
// "timer"; after repeatCount ticks (0 = forever) it stops and dispatches
// "timerComplete". Runs on the loop's clock.
#include "runtime/core/Loop.h"
#include "runtime/display/EventDispatcher.h"

namespace rt {

class Timer : public EventDispatcher {
 public:
  Timer(double delayMs, int repeatCount = 0) : delay_(delayMs), repeatCount_(repeatCount) {}
  ~Timer() override { stop(); }

  void start();
  void stop();
  // Stops and sets the count back to zero.
  void reset();
  bool running() const { return id_ != 0; }
  int currentCount() const { return count_; }
  int repeatCount() const { return repeatCount_; }
  double delay() const { return delay_; }
  void setDelay(double ms);

 private:
  void fire();
  double delay_;
  int repeatCount_;
  int count_ = 0;
  Scheduler::Id id_ = 0;
};

}  // namespace rt
