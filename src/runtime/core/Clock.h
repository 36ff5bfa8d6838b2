#pragma once
// Time for the loop. In a window it is real time; headless it is virtual and
// moves only when the loop advances it, one frame per tick.
#include <chrono>

namespace rt {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double nowMs() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  double nowMs() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
 public:
  double nowMs() const override { return now_; }
  void advance(double ms) { now_ += ms; }
  void set(double ms) { now_ = ms; }

 private:
  double now_ = 0;
};

}  // namespace rt
