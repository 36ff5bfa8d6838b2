#pragma once
// Tent and fishing outfit, the scene on the root's frame "page3". Its two
// halves are chosen by checkNum1 on entry:
//
//   first half (level 1): the small child asks for the ground to be made
//   ready (the rake, the saw through two branches, the sheet unrolled with
//   two strokes, four pegs set and driven in); then the girl and the dad
//   come, the pump goes on the tent, the tent is pumped up, the lamp hung;
//   the thank-you bubble's next button ends level 1.
//
//   second half (level 2): the tent stands; the girl is dressed for fishing
//   piece by piece as her bubble asks, the banana goes into her satchel, and
//   everyone leaves for "page4".
#include <string>

#include "scenes/Scene.h"
#include "scenes/mechanics/StrokeGesture.h"

namespace ovrilla {

class Page3Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page3";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;

 private:
  void reset(bool secondHalf);
  void press(rt::MouseEvent& e);
  void release(rt::MouseEvent& e);
  void move(rt::MouseEvent& e);
  void syncStroke();
  StrokeGuide guide();

  // First half, the ground.
  void funS1();
  void funS2();
  void pickRake();
  void rakeDone();
  void funS3();
  void pickSaw();
  void sawDone();
  void funS4();
  void funS5();
  void funS6();
  void funS7();
  void funS8();
  void funS9();
  void funS10();
  void funS11();
  void funS12();
  // The pegs.
  void pickPegs();
  void pegSet(size_t hole);
  void funS13();
  void pickMallet();
  void pegDriven(size_t hole);
  void funS14();
  void funS15();
  // The tent.
  void funS16();
  void funS166();
  void funS17();
  void pickPump();
  void pumpOn();
  void funS18();
  void funS19();
  void funS20();
  void pickLamp();
  void lampHung();
  void funS21();
  void funS23();
  // Second half.
  void funSA1();
  void funSA2();
  void funS25();
  void funS22();
  void funS26();
  void pickPiece(int n);
  void dropPiece(int n);
  void pieceOn(int n);
  void ask(int bubbleFrame);  // funS27 to funS32
  void funS33();
  void funS34();
  void funS35();

  void show(const std::string& path, bool visible);
  void toFrame(const std::string& path, int frame);
  void setAlpha(const std::string& path, double alpha);
  int frameOf(const std::string& path) const;

  StrokeGesture stroke_;
  int starthit3_ = 0;
  bool drawing3_ = false;
  int countH_ = 0;
};

}  // namespace ovrilla
