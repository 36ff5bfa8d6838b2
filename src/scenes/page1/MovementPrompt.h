#pragma once
// The cooking scene's movement prompts: the tilt after the oil, the shakes
// after the salt and the pepper. A prompt shows the device picture `mc1`
// and its demonstration `dis_screen`, and takes the movement from the
// accelerometer where there is one and, everywhere, from the pointer on the
// device picture (a sideways drag tilts, a wiggle shakes). Both feed the
// same handlers. When the movement is made, `done` lets the seasoning go
// on. Everything ends with the visit: readings and the tilt's turn after
// it reach nothing.
//
//   MovementPrompt prompt(mechanics, [&] { seasoning->play(); });
//   prompt.reset();   // on entry
//   prompt.tilt();    // fun_01
//   prompt.shake();   // fun_02
//   prompt.press(e); prompt.move(e); prompt.release();   // from the stage listeners
//   prompt.leave();   // the visit is over
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "runtime/anim/Tween.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/display/Event.h"
#include "scenes/mechanics/SceneMechanics.h"
#include "scenes/page1/DeviceMovements.h"

namespace ovrilla {

class MovementPrompt {
 public:
  enum class Kind { None, Tilt, Shake };
  static constexpr const char* DEVICE = "mc1";
  static constexpr const char* DEMO = "dis_screen";

  MovementPrompt(std::function<SceneMechanics&()> mechanics, std::function<void()> done);
  ~MovementPrompt();

  // The scene's fields: prompts shown, the accelerometer's presence, the
  // device held in the tilt range, a rise and a fall of the shake seen.
  int c_Num = 0;
  bool isSupported = false, accVar = false, shake1 = false, shake2 = false;
  Kind kind() const { return kind_; }

  void reset();
  void tilt();
  void shake();
  void leave();

  // The handlers of the readings.
  void updateHandler(const Reading& r);
  void updateHandler1(const Reading& r);

  // The pointer on the device picture.
  void press(const rt::MouseEvent& e);
  void move(const rt::MouseEvent& e);
  void release() { dragFromX_.reset(); }

 private:
  SceneMechanics& m() const { return mechanics_(); }
  void show(int frame);
  void listen();
  void made();
  void rotafun();

  std::function<SceneMechanics&()> mechanics_;
  std::function<void()> done_;
  Kind kind_ = Kind::None;
  std::unique_ptr<rt::device::Accelerometer> acc_;
  ShakeDetector detector_;
  rt::TweenPtr turn_;
  std::optional<double> dragFromX_;
  std::optional<std::pair<double, double>> lastWiggle_;
};

}  // namespace ovrilla
