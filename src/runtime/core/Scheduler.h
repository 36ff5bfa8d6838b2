#pragma once
// One-shot delayed calls and repeating intervals on the loop's clock. Calls
// that fall due in the same pass run in order of due time, then of creation.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace rt {

class Scheduler {
 public:
  using Id = uint64_t;

  // Runs fn once, ms after now. Returns an id for clear().
  Id setTimeout(double nowMs, double ms, std::function<void()> fn);
  // Runs fn every ms (at least 1 ms) from now until cleared.
  Id setInterval(double nowMs, double ms, std::function<void()> fn);
  void clear(Id id);
  bool pending(Id id) const;

  // Fires everything due at or before nowMs. A call scheduled while firing
  // with a zero delay waits for the next pass.
  void runDue(double nowMs);
  // Due time of the earliest pending call, or a negative number when idle.
  double nextDue() const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    double due;
    double interval;  // 0 for one-shot
    std::function<void()> fn;
  };
  // Keyed by (due, id) so the order is total and stable.
  std::map<std::pair<double, Id>, Id> queue_;
  std::map<Id, Entry> entries_;
  Id nextId_ = 1;
};

}  // namespace rt
