#pragma once
// The fish cooking scene ("page1", the first scene of level 3). The dad
// asks for eight camp things one after the other; then the fish is washed,
// its fins snipped along three cut lines, its head and tail cut off with
// two knife strokes and its scales scraped off in two passes; five
// seasonings go on (the oil wants the device tilted, the salt and the
// pepper want it shaken); it is grilled, put on the plate, and the grill is
// switched off. The well-done panel's next button leads to "page6".
//
// The device movements, from the accelerometer or from the pointer on the
// device picture, are the MovementPrompt's.
//
// The scene registers itself (OVRILLA_REGISTER_SCENE); the root calls
// declare() once and enter() on every arrival at "page1".
#include <memory>
#include <optional>
#include <string>

#include "scenes/Scene.h"
#include "scenes/mechanics/SceneMechanics.h"
#include "scenes/page1/MovementPrompt.h"

namespace ovrilla {

class Page1Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page1";
  static constexpr int REQUESTS = 8;
  static constexpr int SCALE_SPOTS = 35;

  Page1Scene();
  ~Page1Scene() override;
  Page1Scene(const Page1Scene&) = delete;
  Page1Scene& operator=(const Page1Scene&) = delete;

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;

  // Scene state, reset on entry.
  int countB = 0;  // things delivered
  StrokeGesture stroke;
  const MovementPrompt& prompt() const { return prompt_; }

 private:
  rt::MovieClipPtr clip(const std::string& path) const { return mechanics().clip(path); }
  void frame(const std::string& path, int f) const;
  void play(const std::string& path, int f) const;
  void arm(const std::string& path) const { SceneMechanics::arm(mechanics().find(path).get()); }

  void press(rt::MouseEvent& e);
  void release(rt::MouseEvent& e);
  void move(rt::MouseEvent& e);
  void tick();
  void leave();

  // Requests.
  void funU1();
  void funU2();
  void funU3();
  void funU4();
  void CountFunR();
  void CountFunR1();
  bool pressRequestItem(const rt::Event& e);
  void releaseRequestItem(int n);
  // Preparing the fish.
  void popInThing(const std::string& path);
  void funB1();
  void funB5();
  void funB6();
  void funB7();
  void funB8();
  void funB9();
  void funB10();
  void funB11();
  void funB12();
  void funB13();
  void funB14();
  void funB15();
  bool tapCut(const rt::Event& e, int line);
  // Seasoning.
  void funB16();
  void funB22();
  void funB23();
  void funB24();
  void funB25();
  void funB26();
  void funB27();
  void funB28();
  void funB29();
  void funB30();
  void funB31();
  // Grilling and done.
  void grillOn();
  void funB32();
  void funB33();
  void funB34();
  void funB35();
  void funB36();
  void grillOff();
  void funB37();

  MovementPrompt prompt_;
};

}  // namespace ovrilla
