#pragma once
// The device's accelerometer: readings in g along the device's x, y and z
// axes, delivered to an update handler on the loop at the requested
// interval. On a device with a sensor (SDL) the readings are real; on a
// desktop it is "not supported" unless a test or the autopilot supplies
// readings, which also marks it supported.
//
//   Accelerometer acc;
//   if (Accelerometer::isSupported()) acc.onUpdate([](const AccelerometerReading& r) { tilt(r.x); });
//   Accelerometer::supply(0.5, 0, -0.8);  // tests and the autopilot
#include <deque>
#include <functional>
#include <optional>

#include "runtime/core/Scheduler.h"

namespace rt::device {

struct AccelerometerReading {
  double x = 0, y = 0, z = 0;  // g
  double timeMs = 0;           // loop time of delivery
};

class Accelerometer {
 public:
  using Handler = std::function<void(const AccelerometerReading&)>;
  static constexpr double kDefaultIntervalMs = 50;

  Accelerometer();
  ~Accelerometer();
  Accelerometer(const Accelerometer&) = delete;
  Accelerometer& operator=(const Accelerometer&) = delete;

  static bool isSupported();

  // Starts updates (replacing an earlier handler); nothing happens while unsupported.
  void onUpdate(Handler handler);
  void stop();
  void setRequestedUpdateInterval(double ms);
  double updateInterval() const { return intervalMs_; }

  // Supplied readings reach every accelerometer, each at one later update in
  // the order given; after the last one the device holds still (the last
  // reading repeats).
  static void supply(double x, double y, double z);
  static void setSupported(bool supported);
  // Back to the device's own state (tests).
  static void resetSupplied();

  // Called by the source (internal). Only an accelerometer with a handler
  // keeps readings, and at most kMaxQueued of them (the oldest go first).
  void queue(const AccelerometerReading& r) {
    if (!handler_) return;
    queued_.push_back(r);
    if (queued_.size() > kMaxQueued) queued_.pop_front();
  }
  static constexpr size_t kMaxQueued = 256;

 private:
  void start();
  void tick();

  Handler handler_;
  double intervalMs_ = kDefaultIntervalMs;
  Scheduler::Id timer_ = 0;
  std::deque<AccelerometerReading> queued_;
  std::optional<AccelerometerReading> last_;
};

}  // namespace rt::device
