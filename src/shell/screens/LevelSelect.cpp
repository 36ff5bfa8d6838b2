// The level select: three buttons slide in, unlocked and ticked by the levels
// done; the level finished last unlocks the next with a little show.
#include "runtime/anim/Tween.h"
#include "runtime/display/Stage.h"
#include "shell/GameRoot.h"
#include "shell/sound/SoundControl.h"

namespace ovrilla {
namespace {
const char* const kLevels[] = {"lev1", "lev2", "lev3"};
const char* const kLevelScenes[] = {"page2", "page3", "page1"};
}  // namespace

void GameRoot::levelSelectArrive() {
  stop();
  playDecoration("maskanim", 2);
  showToggles(true);
  auto lev = [this](int i) { return childClip(kLevels[i]); };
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
    b->mouseChildren = false;
    b->gotoAndStop(i + 1);
    b->addEventListener(rt::events::MOUSE_OVER, hoverListener_);
    if (auto tick = b->getChildByName("tickMc")) tick->setVisible(false);
    b->buttonMode = false;
    b->setFilters({mColourMatrix});
  }
  for (int i = 0; i < 3; ++i) {
    auto b = lev(i);
    if (!b) continue;
    bool ticked = i < levelNum;
    bool enabled = i == 0 || i < levelNum;
    if (ticked)
      if (auto tick = b->getChildByName("tickMc")) tick->setVisible(true);
    if (enabled) enable(b);
  }
  after(700, "menupage1", [this, lev, enable] {
    effect("skatingsound");
    playDecoration("starMc", 2);
    auto& tw = rt::Tweener::instance();
    if (auto b = lev(0)) tw.to(b, 700, {.x = 357.0}, rt::Ease::QuintOut);
    if (auto b = lev(1)) tw.to(b, 700, {.y = 232.0}, rt::Ease::QuintOut);
    if (auto b = lev(2)) tw.to(b, 700, {.x = 1030.0}, rt::Ease::QuintOut);
    after(1200, "menupage1", [this, lev, enable] {
      if (levelNum != 1 && levelNum != 2) return;
      auto b = lev(levelNum);
      if (!b) return;
      effect("correctsound");
      enable(b);
      if (auto sst = std::dynamic_pointer_cast<rt::MovieClip>(b->getChildByName("sst"))) sst->gotoAndPlay(2);
    });
  });
  if (stage() && !levelClickListener_)
    levelClickListener_ = stage()->on(rt::events::CLICK, [this](rt::Event& e) { levelChosen(e); });
  armButton("moregames1", [this](rt::Event& e) { gamesUrl(e); }, false);
  if (auto more = getChildByName("moregames1")) more->addEventListener(rt::events::MOUSE_OVER, hoverListener_);
}

void GameRoot::levelChosen(rt::Event& e) {
  auto* target = dynamic_cast<rt::Container*>(e.target());
  if (!target) return;
  for (int i = 0; i < 3; ++i) {
    if (target->name != kLevels[i] || target->parent() != this || !target->buttonMode) continue;
    effect("clicksound");
    sounds().bg2soundChannel();
    if (stage()) stage()->removeEventListener(rt::events::CLICK, levelClickListener_);
    levelClickListener_.reset();
    gotoAndStop(kLevelScenes[i]);
    return;
  }
}

}  // namespace ovrilla
