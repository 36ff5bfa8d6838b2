// The playground's second scene, as a unit of its own.
#include "../Playground.h"

namespace playground {

// The second scene: a thank-you and a next button back to the menu.
class ThanksScene : public Scene {
 public:
  static constexpr const char* kLabel = kPlay2;

  void enter(SceneEntry& e) override {
    e.wipeFrame = 2;
    e.openingDelayMs = 500;
    e.reset = [this] { reset(); };
    e.opening = [this] { opening(); };
    e.listeners = {.press = [this](rt::MouseEvent& e) { press(e); },
                   .move = [this](rt::MouseEvent&) { m().applyCursorRule(); }};
  }

 private:
  void reset() {
    m().hideBubble("friendMc.drMc");
    if (auto n = m().find("nextBtn2")) n->setVisible(false);
  }

  void opening() {
    auto bubble = m().clip("friendMc.drMc");
    if (bubble) bubble->gotoAndStop("thanks");
    popIn(bubble, m().bound([this] {
      auto next = m().find("nextBtn2");
      fadeIn(next, 500);
      SceneMechanics::arm(next.get());
      m().hover("nextBtn2");
    }));
  }

  void press(rt::MouseEvent& e) { m().pressNext({.button = "nextBtn2", .label = MENU_LABEL}, e); }

  SceneMechanics& m() const { return mechanics(); }
};

OVRILLA_REGISTER_SCENE_IN(registry(), ThanksScene);

}  // namespace playground
