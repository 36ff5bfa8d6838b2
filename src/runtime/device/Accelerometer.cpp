/*
 * Delivers accelerometer readings to handlers from a repeating loop timer, one reading per tick. A
 * single shared source holds the SDL sensor, the supplied flag and the list of live
 * accelerometers, which the constructor and destructor keep up to date. A tick takes the oldest
 * queued reading, else a fresh one from the sensor, else the last one delivered. The sensor is
 * opened by the first support check, so read() yields nothing before that.
 */
#include "runtime/device/Accelerometer.h"

#include <algorithm>
#include <vector>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/sdl/SdlLibrary.h"

namespace rt::device {

namespace {

// The device side: an SDL accelerometer when there is one, plus readings
// supplied by tests and the autopilot.
struct Source {
  bool probed = false;
  SDL_Sensor* sensor = nullptr;
  bool supplied = false;  // marked supported by setSupported/supply
  std::vector<Accelerometer*> live;

  void probe() {
    // The flag is set before the search, so a device without a sensor is not searched again on
    // each support check.
    if (probed) return;
    probed = true;
    if (Loop::current().headless()) return;  // headless runs use supplied readings only
    if (!sdlApi() || sdl().InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    for (int i = 0; i < sdl().NumSensors(); ++i) {
      if (sdl().SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
      sensor = sdl().SensorOpen(i);
      if (sensor) {
        rt::log(std::string("[Accelerometer] using ") + (sdl().SensorGetName(sensor) ? sdl().SensorGetName(sensor) : "sensor"));
        break;
      }
    }
  }
  bool supported() {
    probe();
    return supplied || sensor;
  }
  std::optional<AccelerometerReading> read() {
    if (!sensor) return std::nullopt;
    sdl().SensorUpdate();
    float v[3] = {0, 0, 0};
    if (sdl().SensorGetData(sensor, v, 3) != 0) return std::nullopt;
    // SDL reports metres per second squared; dividing by standard gravity turns 9.80665 into 1 g.
    return AccelerometerReading{v[0] / SDL_STANDARD_GRAVITY, v[1] / SDL_STANDARD_GRAVITY, v[2] / SDL_STANDARD_GRAVITY};
  }
};

Source& source() {
  static Source s;
  return s;
}

}  // namespace

Accelerometer::Accelerometer() { source().live.push_back(this); }

Accelerometer::~Accelerometer() {
  stop();
  auto& live = source().live;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool Accelerometer::isSupported() { return source().supported(); }

void Accelerometer::onUpdate(Handler handler) {
  handler_ = std::move(handler);
  start();
}

void Accelerometer::stop() {
  // A late destructor can run after the loop has gone, so the loop is asked for only if it exists.
  if (timer_ && Loop::exists()) Loop::current().clearTimer(timer_);
  timer_ = 0;
}

void Accelerometer::setRequestedUpdateInterval(double ms) {
  intervalMs_ = std::max(1.0, ms);
  // A running timer is replaced to take on the new interval; otherwise the value waits for the
  // next start().
  if (timer_) start();
}

void Accelerometer::start() {
  stop();
  if (!handler_) return;
  if (!isSupported()) {
    rt::log("[Accelerometer] not supported on this device");
    return;
  }
  timer_ = Loop::current().setInterval(intervalMs_, [this] { tick(); });
}

void Accelerometer::tick() {
  std::optional<AccelerometerReading> r;
  if (!queued_.empty()) {
    r = queued_.front();
    queued_.pop_front();
  } else if (auto real = source().read()) {
    r = real;
  } else {
    r = last_;  // holding still
  }
  // Until a first reading has been delivered last_ is empty, and the tick passes without a call.
  if (!r || !handler_) return;
  r->timeMs = Loop::current().nowMs();
  last_ = r;
  auto handler = handler_;  // the handler may replace itself
  guard("accelerometer update", [&] { handler(*r); });
}

void Accelerometer::supply(double x, double y, double z) {
  Source& s = source();
  // Asked before the flag changes: start() sets no timer while unsupported, so handlers registered
  // then are started below.
  bool wasSupported = s.supported();
  s.supplied = true;
  for (Accelerometer* a : s.live) {
    a->queue({x, y, z, 0});
    if (!wasSupported && a->handler_ && !a->timer_) a->start();
  }
}

void Accelerometer::setSupported(bool supported) {
  Source& s = source();
  s.supplied = supported;
  // With a real sensor the timers keep running and read from it.
  if (!supported && !s.sensor)
    for (Accelerometer* a : s.live) a->stop();
}

void Accelerometer::resetSupplied() {
  Source& s = source();
  s.supplied = false;
  for (Accelerometer* a : s.live) {
    a->queued_.clear();
    a->last_.reset();
  }
}

}  // namespace rt::device
