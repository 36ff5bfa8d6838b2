#pragma once
// The lamp and the campfire, on the root's frame "page5". Night falls over
// the camp; the girl's bubble asks for one thing after another: the lamp,
// switched on in a close-up; seven sticks laid on their spots, the grass and
// the cones dropped on the fire place from the side panel; the match, struck
// along its box in a close-up and carried burning to the fire. The fire
// burns with its crackle; the girl thanks the player, and her next button
// ends level 2 ("empty", the level select with level 3 open).
//
// The art (assets/art/scenes/page5.sym): the camp bgY (nightMc, the lamp
// CampMc.light), the girl ModelMc3 with her bubble drM4 (frames 1-8), the
// baby babyMc, the fire place FireMc (frames 1-7, spots st1-st7, drop target
// hit), the side panel panMc2 (itemS1-itemS4), the close-ups lightZoom (the
// lamp light, the match stick), the hint clip arrMc3 (hitCc1-hitCc3), the
// goal card hint2 and the stroke guide dragarr4.
#include <memory>
#include <string>

#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "scenes/Scene.h"
#include "scenes/mechanics/StrokeGesture.h"

namespace ovrilla {

class Page5Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page5";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;

 private:
  void reset();
  // Timed steps, and the one the match's strike calls (funM10).
  void funM1();
  void funMM1();
  void funM2();
  void funM3();
  void funM4();
  void funM5();
  void funM6();
  void funM7();
  void funM8();
  void funM9();
  void funM10();
  void funM11();
  // Stage listeners.
  void downfunD4(rt::MouseEvent& e);
  void upfun4(rt::MouseEvent& e);
  void moveFun4(rt::MouseEvent& e);

  // An item of the panel offered: to its first frame, armed, presses on it
  // as a whole, hover feedback.
  void offerItem(const std::string& item);
  // An item taken from the panel: its frame 3 and no more presses.
  void takeItem(const std::string& item);
  void ask(int frame);
  void strike();
  void lightTheFire();
  void keepStrokeFields();
  StrokeGuide guide();

  int countF = 0;         // sticks laid, 0 to 7
  int starthit4 = 0;      // the stroke's state, shown as fields
  bool drawing4 = false;
  StrokeGesture stroke;
};

}  // namespace ovrilla
