/*
 * Owns the clock, the timers, the posted calls and the pollers, and runs them in a fixed order in
 * runPending(). The newest Loop makes itself the current one, and current() supplies a headless
 * loop when there is none. Callbacks run through guard(), so one that throws does not keep the
 * rest from running.
 */
#include "runtime/core/Loop.h"

#include "runtime/core/Guard.h"

namespace rt {
namespace {
Loop* g_current = nullptr;
std::unique_ptr<Loop> g_fallback;
}  // namespace

Loop::Loop(bool headless) : headless_(headless) {
  if (headless) {
    auto vc = std::make_unique<VirtualClock>();
    // A borrowed pointer, taken before the move; clock_ owns the object.
    virtual_ = vc.get();
    clock_ = std::move(vc);
  } else {
    clock_ = std::make_unique<RealClock>();
  }
  g_current = this;
}

Loop::~Loop() {
  // A loop that a newer one has replaced must not clear its successor.
  if (g_current == this) g_current = nullptr;
}

Loop& Loop::current() {
  if (!g_current) g_fallback = std::make_unique<Loop>(true);
  return *g_current;
}

bool Loop::exists() { return g_current != nullptr; }

Scheduler::Id Loop::setTimeout(double ms, std::function<void()> fn) {
  return scheduler_.setTimeout(nowMs(), ms, std::move(fn));
}

Scheduler::Id Loop::setInterval(double ms, std::function<void()> fn) {
  return scheduler_.setInterval(nowMs(), ms, std::move(fn));
}

void Loop::clearTimer(Scheduler::Id id) { scheduler_.clear(id); }

void Loop::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

int Loop::addPoller(std::function<void()> fn) {
  int id = nextPoller_++;
  pollers_[id] = std::move(fn);
  return id;
}

void Loop::removePoller(int id) { pollers_.erase(id); }

void Loop::runPending() {
  auto pollers = pollers_;  // a poller may remove itself
  for (auto& [id, fn] : pollers)
    if (pollers_.count(id)) guard("poller", fn);
  // The queue is emptied first, so a call posted by a posted call waits for the next iteration,
  // while one posted by a poller runs now.
  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& fn : posted) guard("posted call", fn);
  scheduler_.runDue(nowMs());
}

}  // namespace rt
