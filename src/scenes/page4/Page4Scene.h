#pragma once
// Fishing, on the root's frame "page4". Holding the line button lowers the
// hook into the lake, 40 a tick down to 1400; a swimming fish that touches
// the empty hook bites; letting go reels the line up in a second; the player
// taps the raised fish into the hand and lets it go over the bucket. Each
// landed fish counts on the panel; the fifth brings the well-done panel,
// whose next button leads to "page5".
//
// The art (assets/art/scenes/page4.sym): the lake bgT with the hook
// bgT.modelMc.needleMc.needleMc1.needleMc2 (frame 1 empty, 2 and 3 a fish of
// either kind), the bucket bucketMc and the fish fish02 ... fish013 (frame 1
// away, 2 swimming, 3 caught); the line button clickMc, the tap area
// objectMc, the hint arrow, the counter panel targetMc, the animated hint
// hint1 and the well-done panel well_Pan.
#include <memory>
#include <string>

#include "runtime/anim/Tween.h"
#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "scenes/Scene.h"

namespace ovrilla {

class Page4Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page4";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;

 private:
  // Timed steps of the opening.
  void funL1();
  void funL2();
  // Stage listeners.
  void downFun1(rt::MouseEvent& e);
  void upFun2(rt::MouseEvent& e);
  void moveFun44(rt::MouseEvent& e);
  void runFun2();
  // The catch test, the revival of a fish, the end of the reel-up and a
  // fish landed in the bucket.
  void mainFunc();
  void FuncCount();
  void clickFun();
  void CountGFun();

  void reset();
  void revive(int number);
  bool anyFishSwims() const;
  void stretchLine();
  void dimHint(bool dim);
  std::shared_ptr<rt::MovieClip> hook() const;
  std::shared_ptr<rt::MovieClip> fish(int number) const;

  int CountG = 0;     // fish landed in the bucket, 0 to 5
  int countval = 4;   // catches, driving the revival of fish
  bool val = false;   // the line button is held down
  rt::TweenPtr yTween;  // the latest reel-up of the hook
};

}  // namespace ovrilla
