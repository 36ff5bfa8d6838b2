#pragma once
// The rules of the cooking scene's device movements, apart from the scene
// so that they can be read and tested on their own.
//
//   tiltStep(accVar, reading.x)   what a tilt reading does: start the turn,
//                                 turn back, or nothing
//   ShakeDetector d; d.feed(r)    true once some reading rose and some
//                                 reading fell by more than the threshold
//                                 since the reading before it (the device's
//                                 readings are successive across prompts)
//   dragTilt(dx), wiggle(dx, dy)  the pointer on the device picture as
//                                 readings: a sideways drag of dx points,
//                                 a movement step of (dx, dy) points
#include <optional>

#include "runtime/device/Accelerometer.h"

namespace ovrilla {

using Reading = rt::device::AccelerometerReading;

// A tilt counts strictly between these readings along the device's x axis (g).
inline constexpr double TILT_LOW = 0.2, TILT_HIGH = 0.6;
// A shake is a change of more than this between successive readings (g).
inline constexpr double SHAKE_CHANGE = 0.2;
// Points of sideways drag per g of tilt, and the most a drag can tilt: far
// drags stay inside the tilt range.
inline constexpr double DRAG_POINTS_PER_G = 200, DRAG_TILT_CAP = 0.5;
// Points of pointer movement per g of shake, and the largest reading.
inline constexpr double WIGGLE_POINTS_PER_G = 15, WIGGLE_CAP = 2;

enum class TiltStep { None, Turn, TurnBack };
// accVar: the device is held in the tilt range (the turn is on).
TiltStep tiltStep(bool accVar, double x);

class ShakeDetector {
 public:
  // Feeds one reading; true when this reading completes the shake (the
  // detector then looks for a new rise and fall).
  bool feed(const Reading& r);
  // A reading seen while no shake is asked for: the next one is compared to it.
  void hold(const Reading& r) { last_ = r; }
  // A new shake is asked for: a new rise and fall, from the last reading on.
  void restart() { rose_ = fell_ = false; }
  // Forgets every reading (a new visit).
  void reset();
  bool rose() const { return rose_; }
  bool fell() const { return fell_; }

 private:
  std::optional<Reading> last_;
  bool rose_ = false, fell_ = false;
};

double dragTilt(double dx);
Reading wiggle(double dx, double dy);

}  // namespace ovrilla
