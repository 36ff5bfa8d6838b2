#include "scenes/page1/DeviceMovements.h"

#include <algorithm>
#include <cmath>

namespace ovrilla {

TiltStep tiltStep(bool accVar, double x) {
  if (x > TILT_LOW && x < TILT_HIGH && !accVar) return TiltStep::Turn;
  if (x < TILT_LOW && accVar) return TiltStep::TurnBack;
  return TiltStep::None;
}

// Gravity alone is no shake: a device held still, tilted or not, reads the
// same each time. Only a change between successive readings counts.
bool ShakeDetector::feed(const Reading& r) {
  if (last_) {
    for (double change : {r.x - last_->x, r.y - last_->y, r.z - last_->z}) {
      if (change > SHAKE_CHANGE) rose_ = true;
      if (change < -SHAKE_CHANGE) fell_ = true;
    }
  }
  last_ = r;
  if (!(rose_ && fell_)) return false;
  restart();
  return true;
}

void ShakeDetector::reset() {
  last_.reset();
  rose_ = fell_ = false;
}

double dragTilt(double dx) { return std::min(DRAG_TILT_CAP, std::abs(dx) / DRAG_POINTS_PER_G); }

Reading wiggle(double dx, double dy) {
  auto g = [](double points) { return std::clamp(points / WIGGLE_POINTS_PER_G, -WIGGLE_CAP, WIGGLE_CAP); };
  return {g(dx), g(dy), 0, 0};
}

}  // namespace ovrilla
