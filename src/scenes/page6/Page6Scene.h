#pragma once
// Campfire night: the scene on the root's frame "page6", the last of
// level 3. The campfire crackles from the start; a side panel scrolls a
// strip of nine camp things (three stops, Up and Down), and each thing goes
// onto its outline in the camp. Then the dad and the small child come and
// each asks for one of the placed things; while each uses it a gift bar
// runs by itself. The thank-you bubble's next button ends the level
// (levelNum 3) on the end screen.
#include "scenes/Scene.h"

namespace ovrilla {

class Page6Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page6";
  static constexpr int THINGS = 9;
  // The strip's three stops (its y), top to bottom.
  static constexpr double STRIP_TOP = -5, STRIP_MIDDLE = -409, STRIP_BOTTOM = -835;

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;

  int countA = 0;  // things placed

 private:
  void press(rt::MouseEvent& e);
  void release(rt::MouseEvent& e);
  bool scroll(const rt::Event& e);
  void placed(int i);

  void funK1();
  void funK2();
  void funK3();
  void funK4();
  void funK5();
  void funK6();
  void funK7();
  void funK8();
};

}  // namespace ovrilla
