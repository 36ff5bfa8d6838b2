#include "scenes/page4/Page4Scene.h"

#include <array>

#include "runtime/display/Mouse.h"
#include "runtime/text/TextField.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace ovrilla {
namespace {

constexpr const char* HOOK = "bgT.modelMc.needleMc.needleMc1.needleMc2";
constexpr const char* LINE = "bgT.modelMc.needleMc.needleMc1.lineMc";
constexpr const char* BUTTON = "clickMc";
constexpr const char* TAP_AREA = "objectMc";
constexpr const char* ARROW = "arrow";
constexpr const char* HINT = "hint1";
constexpr const char* PANEL = "targetMc";
constexpr const char* PANEL_TEXT = "targetMc.targettxt";
constexpr const char* WELL_DONE = "well_Pan";
constexpr const char* NEXT = "well_Pan.nextBtn01";

constexpr int FISH_COUNT = 7;
// The fish in the order the catch test visits them, which is also the
// revival list; the hook frame each kind shows when it bites; and the cursor
// frame that carries it.
constexpr std::array<int, FISH_COUNT> FISH = {2, 5, 6, 8, 9, 12, 13};
constexpr std::array<int, FISH_COUNT> HOOK_FRAME = {2, 2, 3, 2, 3, 3, 2};
constexpr int FIRST_KIND_CARRY = 36, SECOND_KIND_CARRY = 37;

constexpr int AWAY = 1, SWIMMING = 2, CAUGHT = 3;  // fish frames
constexpr int EMPTY_HOOK = 1;
constexpr double SINK_PER_TICK = 40, SINK_FROM_AT_MOST = 1370;
constexpr double REEL_UP_MS = 1000;
constexpr int REVIVALS_BEFORE_REST = 13;
constexpr int FISH_TO_LAND = 5;
// The line runs from the rod tip to the hook's eye, 200 units above the
// hook's depth 0; its drawing is 100 units long.
constexpr double LINE_ABOVE_HOOK = 200, LINE_DRAWN = 100;

std::string fishName(int number) { return "bgT.fish0" + std::to_string(number); }

bool overlap(const rt::DisplayObject* a, const rt::DisplayObject* b) {
  return a && b && a->getBounds(nullptr).intersects(b->getBounds(nullptr));
}

}  // namespace

void Page4Scene::declare(SceneSetup& s) {
  s.field("CountG", CountG);
  s.field("countval", countval);
  s.field("val", val);
}

void Page4Scene::enter(SceneEntry& e) {
  e.wipeFrame = 7;
  e.openingDelayMs = 500;
  e.pointerButtons = {HINT};
  e.reset = [this] { reset(); };
  e.opening = [this] { funL1(); };
  e.listeners = {.press = [this](rt::MouseEvent& m) { downFun1(m); },
                 .release = [this](rt::MouseEvent& m) { upFun2(m); },
                 .move = [this](rt::MouseEvent& m) { moveFun44(m); },
                 .tick = [this] { runFun2(); }};
}

void Page4Scene::reset() {
  auto& m = mechanics();
  CountG = 0;
  if (auto p = m.find(WELL_DONE)) p->setY(1800);
  countval = 4;
  if (auto p = m.find(PANEL)) p->setY(-500);
  // Three fish swim at the start.
  for (int n : {2, 5, 6}) revive(n);
  if (auto tap = m.find(TAP_AREA)) {
    SceneMechanics::arm(tap.get());
    tap->mouseEnabled = false;
  }
  if (auto h = m.find(HINT)) {
    h->setY(-200);
    // The hint's hand lies over the line button; presses go through it.
    h->mouseEnabled = false;
    if (auto* c = h->asContainer()) c->mouseChildren = false;
  }
  val = false;
  yTween.reset();
  SceneMechanics::arm(m.find(BUTTON).get());
  if (auto t = std::dynamic_pointer_cast<rt::TextField>(m.find(PANEL_TEXT))) t->setText("0");
  stretchLine();
  // No campfire burns by the lake: a crackle left on by a menu exit from
  // the campfire stops, and switching the effects back on brings none.
  m.stopChannel("campsoundChannel");
  host().shared().fireNum = 0;
}

// ---- the opening

void Page4Scene::funL1() {
  host().effect("dreeupsound");
  slideIn(mechanics().find(PANEL), Axis::Y, 66, 1200);
  host().after(400, [this] { funL2(); });
}

void Page4Scene::funL2() {
  host().effect("dreeupsound");
  if (auto h = mechanics().clip(HINT)) {
    h->gotoAndPlay(2);
    slideIn(h, Axis::Y, 204, 1200);
  }
}

// ---- the line

void Page4Scene::runFun2() {
  auto button = mechanics().clip(BUTTON);
  auto h = hook();
  if (button && h && button->currentFrame() == 2 && val && h->y() <= SINK_FROM_AT_MOST) h->setY(h->y() + SINK_PER_TICK);
  mainFunc();
  stretchLine();
}

void Page4Scene::stretchLine() {
  auto line = mechanics().find(LINE);
  auto h = hook();
  if (line && h) line->setScaleY((h->y() + LINE_ABOVE_HOOK) / LINE_DRAWN);
}

void Page4Scene::mainFunc() {
  if (!host().onScene()) return;
  auto h = hook();
  if (!h || h->currentFrame() != EMPTY_HOOK) return;
  // The hook is judged empty once: every fish on it in this test bites.
  const auto hitMc = h->getChildByName("hitMc");
  for (int i = 0; i < FISH_COUNT; ++i) {
    auto f = fish(FISH[i]);
    if (!f || f->currentFrame() != SWIMMING) continue;
    auto path = f->getChildByName("mc");
    auto* pc = path ? path->asContainer() : nullptr;
    auto figure = pc ? pc->getChildByName("fishClip") : nullptr;
    auto* fc = figure ? figure->asContainer() : nullptr;
    auto hit = fc ? fc->getChildByName("fishhit") : nullptr;
    if (!overlap(hit.get(), hitMc.get())) continue;
    host().effect("rollsound");
    h->gotoAndStop(HOOK_FRAME[i]);
    f->gotoAndStop(CAUGHT);
    FuncCount();
  }
}

void Page4Scene::FuncCount() {
  ++countval;
  if (countval < REVIVALS_BEFORE_REST) {
    revive(FISH[host().randomNumber(0, FISH_COUNT - 1)]);
  } else {
    countval = 0;
  }
  // A lake with no fish swimming would leave nothing to catch: one comes back.
  if (!anyFishSwims()) revive(FISH[host().randomNumber(0, FISH_COUNT - 1)]);
}

void Page4Scene::revive(int number) {
  auto f = fish(number);
  if (f && f->currentFrame() != SWIMMING) f->gotoAndStop(SWIMMING);
}

bool Page4Scene::anyFishSwims() const {
  for (int n : FISH)
    if (auto f = fish(n); f && f->currentFrame() == SWIMMING) return true;
  return false;
}

void Page4Scene::clickFun() {
  auto h = hook();
  if (!h || h->currentFrame() == EMPTY_HOOK) return;
  auto& m = mechanics();
  if (auto a = m.clip(ARROW)) a->gotoAndStop(3);
  if (auto tap = m.find(TAP_AREA)) tap->mouseEnabled = true;
  if (auto b = m.find(BUTTON)) b->mouseEnabled = false;
  val = false;
  dimHint(true);
}

void Page4Scene::dimHint(bool dim) {
  // While the fish is taken to the bucket the hand on the line button fades
  // back, so that the arrow is the one thing to follow.
  if (auto h = mechanics().find(HINT)) rt::Tweener::instance().to(h, 300, {.alpha = dim ? 0.25 : 1.0}, rt::Ease::QuintOut);
}

// ---- presses, releases and moves

void Page4Scene::downFun1(rt::MouseEvent& e) {
  auto& m = mechanics();
  if (m.pressedArmed(e, BUTTON)) {
    val = true;
    if (auto b = m.clip(BUTTON)) b->gotoAndStop(2);  // and keeps the pressed look from now on
  }
  if (m.pressedArmed(e, TAP_AREA)) {
    auto h = hook();
    Carry carry;
    carry.frame = h && h->currentFrame() == 3 ? SECOND_KIND_CARRY : FIRST_KIND_CARRY;
    carry.step = {ARROW, 3, ""};
    carry.pointFrame = 2;  // the arrow points at the bucket
    carry.take = [this, h] {
      if (h) h->gotoAndStop(EMPTY_HOOK);
      if (auto tap = mechanics().find(TAP_AREA)) tap->mouseEnabled = false;
    };
    m.pickUp(carry);
  }
  m.pressNext({.button = NEXT, .label = "page5"}, e);
}

void Page4Scene::upFun2(rt::MouseEvent&) {
  auto& m = mechanics();
  auto button = m.clip(BUTTON);
  if (button && button->currentFrame() == 2) {
    val = false;
    auto h = hook();
    if (h && h->y() != 0) {
      // A new reel-up takes over from one still running. Its end belongs to
      // this visit: after a menu exit it finds nothing to do.
      yTween = rt::Tweener::instance().to(h, REEL_UP_MS, {.y = 0}, rt::Ease::QuintOut, m.bound([this] { clickFun(); }));
    } else if (h) {
      // A hook that is up has nothing to reel. A tween from 0 to 0 would
      // hold the line up for a second after any tap on the stage.
      clickFun();
    }
  }
  mainFunc();
  const int carried = m.cursorFrame();
  if (carried != FIRST_KIND_CARRY && carried != SECOND_KIND_CARRY) return;
  // A fish let go away from the bucket stays in the hand.
  m.drop({.targets = {std::string(ARROW) + ".hit"},
          .placed =
              [this](size_t) {
                auto& mm = mechanics();
                if (auto bucket = mm.clip("bgT.bucketMc")) bucket->nextFrame();
                if (auto b = mm.find(BUTTON)) b->mouseEnabled = true;
                val = false;
                dimHint(false);
                CountGFun();
              },
          .snapBackOnMiss = false});
}

void Page4Scene::moveFun44(rt::MouseEvent&) { mechanics().applyCursorRule(); }

void Page4Scene::CountGFun() {
  if (!host().onScene()) return;
  auto& m = mechanics();
  ++CountG;
  if (auto t = std::dynamic_pointer_cast<rt::TextField>(m.find(PANEL_TEXT))) t->setText(std::to_string(CountG));
  if (CountG != FISH_TO_LAND) return;
  host().effect("panel2sound");
  slide(m.find(HINT), Axis::Y, -300, 1200);
  m.celebrate();
  if (auto b = m.find(BUTTON)) b->mouseEnabled = false;
  // The press listener stays for the next button.
  m.removeListeners(LISTEN_TICK | LISTEN_RELEASE | LISTEN_MOVE);
  slide(m.find(WELL_DONE), Axis::Y, 441, 1200, 200);
  m.hover(NEXT);
}

std::shared_ptr<rt::MovieClip> Page4Scene::hook() const { return mechanics().clip(HOOK); }
std::shared_ptr<rt::MovieClip> Page4Scene::fish(int number) const { return mechanics().clip(fishName(number)); }

OVRILLA_REGISTER_SCENE(Page4Scene);

}  // namespace ovrilla
