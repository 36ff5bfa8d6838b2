#include "runtime/core/Scheduler.h"

#include <algorithm>

#include "runtime/core/Guard.h"

namespace rt {

Scheduler::Id Scheduler::setTimeout(double nowMs, double ms, std::function<void()> fn) {
  Id id = nextId_++;
  double due = nowMs + std::max(0.0, ms);
  entries_[id] = Entry{due, 0, std::move(fn)};
  queue_[{due, id}] = id;
  return id;
}

Scheduler::Id Scheduler::setInterval(double nowMs, double ms, std::function<void()> fn) {
  Id id = nextId_++;
  double interval = std::max(1.0, ms);
  double due = nowMs + interval;
  entries_[id] = Entry{due, interval, std::move(fn)};
  queue_[{due, id}] = id;
  return id;
}

void Scheduler::clear(Id id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  queue_.erase({it->second.due, id});
  entries_.erase(it);
}

bool Scheduler::pending(Id id) const { return entries_.count(id) != 0; }

void Scheduler::runDue(double nowMs) {
  // Only what was due when the pass started; new zero-delay calls wait.
  const Id limit = nextId_;
  while (!queue_.empty()) {
    auto first = queue_.begin();
    if (first->first.first > nowMs) break;
    Id id = first->second;
    if (id >= limit) {
      // Created during this pass: find an older due entry, if any.
      auto it = std::find_if(queue_.begin(), queue_.end(), [&](auto& kv) {
        return kv.first.first <= nowMs && kv.second < limit;
      });
      if (it == queue_.end() || it->first.first > nowMs) break;
      first = it;
      id = it->second;
    }
    queue_.erase(first);
    auto eit = entries_.find(id);
    if (eit == entries_.end()) continue;
    std::function<void()> fn = eit->second.fn;
    if (eit->second.interval > 0) {
      eit->second.due += eit->second.interval;
      // An interval that fell far behind (a stalled window) skips ahead rather
      // than firing a long burst of catch-ups.
      if (eit->second.due < nowMs - 1000) eit->second.due = nowMs + eit->second.interval;
      queue_[{eit->second.due, id}] = id;
    } else {
      entries_.erase(eit);
    }
    guard("timer", fn);
  }
}

double Scheduler::nextDue() const { return queue_.empty() ? -1 : queue_.begin()->first.first; }

}  // namespace rt
