// The level select: three buttons slide in, unlocked and ticked by the levels
// done; the level finished last unlocks the next with a little show.
#include "runtime/anim/Tween.h"
#include "runtime/display/Stage.h"
#include "shell/GameRoot.h"
#include "shell/screens/Screens.h"
#include "shell/sound/SoundControl.h"

namespace ovrilla {
namespace {
// This array and kLevelScenes share an index, so their order must match: lev1 opens page2, lev2
// page3 and lev3 page1.
const char* const kLevels[] = {"lev1", "lev2", "lev3"};
const char* const kLevelScenes[] = {"page2", "page3", "page1"};
}  // namespace

// The click listener sits on the stage and captures this, so it must come off before the screen is
// gone.
LevelSelect::~LevelSelect() {
  if (clickListener_ && root_.stage()) root_.stage()->removeEventListener(rt::events::CLICK, clickListener_);
}

void LevelSelect::arrive() {
  GameRoot& root = root_;
  root.stop();
  root.playDecoration("maskanim", 2);
  root.showToggles(true);
  auto lev = [this](int i) { return root_.childClip(kLevels[i]); };
  // Each button starts displaced on one axis only, the same axis the slide below brings back: x to
  // 357, y to 232, x to 1030.
  if (auto b = lev(0)) b->setX(-1000);
  if (auto b = lev(1)) b->setY(-300);
  if (auto b = lev(2)) b->setX(1700);
  auto enable = [](const rt::MovieClipPtr& b) {
    b->buttonMode = true;
    b->setFilters({});
  };
  for (int i = 0; i < 3; ++i) {
    auto b = lev(i);
    if (!b) continue;
    // With mouseChildren off, a click targets the button itself and not a part of its drawing;
    // chosen() compares the target's own name.
    b->mouseChildren = false;
    b->gotoAndStop(i + 1);
    b->addEventListener(rt::events::MOUSE_OVER, root.hoverListener());
    if (auto tick = b->getChildByName("tickMc")) tick->setVisible(false);
    // buttonMode doubles as the lock: chosen() passes over a button without it. The title sets the
    // colour matrix that marks a locked one.
    b->buttonMode = false;
    b->setFilters({root.mColourMatrix});
  }
  for (int i = 0; i < 3; ++i) {
    auto b = lev(i);
    if (!b) continue;
    // With levelNum 1, lev1 is ticked and open while lev2 stays locked for the show below. With 0,
    // nothing is ticked and only lev1 is open.
    bool ticked = i < root.levelNum;
    bool enabled = i == 0 || i < root.levelNum;
    if (ticked)
      if (auto tick = b->getChildByName("tickMc")) tick->setVisible(true);
    if (enabled) enable(b);
  }
  root.after(700, "menupage1", [this, lev, enable] {
    root_.effect("skatingsound");
    root_.playDecoration("starMc", 2);
    auto& tw = rt::Tweener::instance();
    if (auto b = lev(0)) tw.to(b, 700, {.x = 357.0}, rt::Ease::QuintOut);
    if (auto b = lev(1)) tw.to(b, 700, {.y = 232.0}, rt::Ease::QuintOut);
    if (auto b = lev(2)) tw.to(b, 700, {.x = 1030.0}, rt::Ease::QuintOut);
    // This wait begins with the 700 slide, so the unlocking comes 500 after the buttons have
    // settled.
    root_.after(1200, "menupage1", [this, lev, enable] {
      const int levelNum = root_.levelNum;
      // levelNum is also the index of the next button: 1 unlocks lev2 and 2 unlocks lev3. At 0
      // nothing is finished yet, and at 3 no button is left.
      if (levelNum != 1 && levelNum != 2) return;
      auto b = lev(levelNum);
      if (!b) return;
      root_.effect("correctsound");
      enable(b);
      if (auto sst = std::dynamic_pointer_cast<rt::MovieClip>(b->getChildByName("sst"))) sst->gotoAndPlay(2);
    });
  });
  // The test keeps a second arrival without a choice in between from adding another listener.
  if (root.stage() && !clickListener_)
    clickListener_ = root.stage()->on(rt::events::CLICK, [this](rt::Event& e) { chosen(e); });
  root.armButton("moregames1", [this](rt::Event& e) { root_.gamesUrl(e); }, false);
  if (auto more = root.getChildByName("moregames1")) more->addEventListener(rt::events::MOUSE_OVER, root.hoverListener());
}

void LevelSelect::chosen(rt::Event& e) {
  auto* target = dynamic_cast<rt::Container*>(e.target());
  if (!target) return;
  for (int i = 0; i < 3; ++i) {
    // The parent test keeps out a clip of the same name deeper in the tree.
    if (target->name != kLevels[i] || target->parent() != &root_ || !target->buttonMode) continue;
    root_.effect("clicksound");
    root_.sounds().bg2soundChannel();
    // Taking the listener off stops clicks on later screens from arriving here, and clearing the
    // handle lets the next arrival add a new one.
    if (root_.stage()) root_.stage()->removeEventListener(rt::events::CLICK, clickListener_);
    clickListener_.reset();
    root_.gotoAndStop(kLevelScenes[i]);
    return;
  }
}

}  // namespace ovrilla
