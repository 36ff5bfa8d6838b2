#pragma once
// The one loop of the application. Each iteration, in order: pollers (input,
// finished web requests and picture loads), posted calls, due timers, then the
// frame (enter-frame, timelines, drawing) driven by the application.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "runtime/core/Clock.h"
#include "runtime/core/Scheduler.h"

namespace rt {

class Loop {
 public:
  // A loop on a virtual clock when headless, else on real time.
  explicit Loop(bool headless);
  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // The loop in use; created on first call as a headless loop when the
  // application has not made one (tests).
  static Loop& current();
  static bool exists();

  bool headless() const { return headless_; }
  double nowMs() const { return clock_->nowMs(); }
  Clock& clock() { return *clock_; }
  // Only for a headless loop: the virtual clock to move.
  VirtualClock* virtualClock() { return virtual_; }

  Scheduler::Id setTimeout(double ms, std::function<void()> fn);
  Scheduler::Id setInterval(double ms, std::function<void()> fn);
  void clearTimer(Scheduler::Id id);
  Scheduler& scheduler() { return scheduler_; }

  // Runs fn on the next iteration, after the pollers. Safe from any callback.
  void post(std::function<void()> fn);

  // A function called at the start of every iteration; returns an id.
  int addPoller(std::function<void()> fn);
  void removePoller(int id);

  // One iteration without the frame: pollers, posted calls, due timers.
  void runPending();

 private:
  bool headless_;
  std::unique_ptr<Clock> clock_;
  VirtualClock* virtual_ = nullptr;
  Scheduler scheduler_;
  std::vector<std::function<void()>> posted_;
  std::map<int, std::function<void()>> pollers_;
  int nextPoller_ = 1;
};

}  // namespace rt
