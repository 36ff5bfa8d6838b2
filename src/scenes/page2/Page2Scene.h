#pragma once
// Bag unpacking, the scene on the root's frame "page2" (the first scene of
// level 1). The small child brings the bag and the girl asks for it to be
// put down, opened with a stroke and emptied thing by thing into the item
// panel; the bag is closed with a second stroke, the mug beside it goes into
// the panel, the lunchbox opens and is packed (the sandwich and the apple in
// either order, then the bottle from the panel), it closes and joins the
// panel, everyone leaves and the scene goes on to "page3".
#include "scenes/Scene.h"
#include "scenes/mechanics/StrokeGesture.h"

namespace ovrilla {

class Page2Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page2";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;

 private:
  void reset();
  void press(rt::MouseEvent& e);
  void release(rt::MouseEvent& e);
  void move(rt::MouseEvent& e);

  // The chain of steps, in the order the scene plays them.
  void funDC1();
  void funC1();
  void funCa4();
  void pickBag();
  void bagDown();
  void funC4();
  void bagOpened();
  void funC5();
  void funC6();
  void funC3();
  void pickItem(int k);
  void itemPlaced(int k);
  void askItem(int k);    // funC7, funC9, funC11, funC13
  void offerItem(int k);  // funC8, funC10, funC12, funC14
  void funC15();
  void bagClosed();
  void funC16();
  void funC17();
  void pickMug();
  void mugPlaced();
  void funC18();
  void funC19();
  void openLunchbox();
  void pickFindThing(int which);  // 1: Mm1 (the sandwich), 2: Mm2 (the apple)
  void findThingPlaced(int which);
  void funC20();
  void funC21();
  void pickBottle();
  void bottlePlaced();
  void funC22();
  void funC23();
  void funC24();
  void funC25();
  void funC26();
  void funC27();

  StrokeGuide guide();
  void show(const std::string& path, bool visible);
  void toFrame(const std::string& path, int frame);

  StrokeGesture stroke_;
  // The stroke state as the root shows it (starthit1, drawing1), and the
  // things in the lunchbox (countR).
  int starthit1_ = 0;
  bool drawing1_ = false;
  int countR_ = 0;
};

}  // namespace ovrilla
