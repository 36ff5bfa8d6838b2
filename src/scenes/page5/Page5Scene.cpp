#include "scenes/page5/Page5Scene.h"

#include <array>

#include "runtime/display/Mouse.h"
#include "runtime/text/TextField.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace ovrilla {
namespace {

constexpr const char* GIRL = "ModelMc3";
constexpr const char* BUBBLE = "ModelMc3.drM4";
constexpr const char* BABY = "babyMc";
constexpr const char* NIGHT = "bgY.nightMc";
constexpr const char* CAMP_LAMP = "bgY.CampMc.light";
constexpr const char* CLOSE_UP = "lightZoom";
constexpr const char* CLOSE_UP_LAMP = "lightZoom.light";
constexpr const char* MATCH = "lightZoom.stick";
constexpr const char* HINTS = "arrMc3";
constexpr const char* GOAL = "hint2";
constexpr const char* PANEL = "panMc2";
constexpr const char* FIRE = "FireMc";
constexpr const char* FIRE_TARGET = "FireMc.hit";
constexpr const char* GUIDE = "dragarr4";
constexpr const char* NEXT = "ModelMc3.drM4.nextBtn02";
constexpr const char* THANKS_TEXT = "ModelMc3.drM4.txtLang";
constexpr const char* CRACKLE_CHANNEL = "campsoundChannel";

constexpr int STICKS = 38, GRASS = 39, CONES = 40, BURNING_MATCH = 41;  // cursor frames
constexpr int STICK_COUNT = 7;
constexpr int SPOT_FREE = 2, SPOT_LAID = 3;
constexpr int ITEM_READY = 1, ITEM_USED = 3;

const std::array<std::string, STICK_COUNT> kSpots = {"FireMc.st1", "FireMc.st2", "FireMc.st3", "FireMc.st4",
                                                     "FireMc.st5", "FireMc.st6", "FireMc.st7"};

std::string item(int n) { return std::string(PANEL) + ".itemS" + std::to_string(n); }

}  // namespace

void Page5Scene::declare(SceneSetup& s) {
  s.step("funM10", [this](const rt::Args&) { funM10(); });
  s.field("countF", countF);
  s.field("starthit4", starthit4);
  s.field("drawing4", drawing4);
}

void Page5Scene::enter(SceneEntry& e) {
  e.wipeFrame = 7;
  e.openingDelayMs = 700;
  e.pointerButtons = {GOAL};
  e.reset = [this] { reset(); };
  e.opening = [this] { funM1(); };
  e.listeners = {.press = [this](rt::MouseEvent& m) { downfunD4(m); },
                 .release = [this](rt::MouseEvent& m) { upfun4(m); },
                 .move = [this](rt::MouseEvent& m) { moveFun4(m); }};
}

void Page5Scene::reset() {
  auto& m = mechanics();
  if (auto b = m.clip(BUBBLE)) b->gotoAndStop(2);
  if (auto g = m.find(GIRL)) g->setX(1600);
  if (auto h = m.find(GOAL)) h->setY(-500);
  if (auto z = m.find(CLOSE_UP)) z->setVisible(false);
  if (auto p = m.find(PANEL)) p->setX(-1000);
  countF = 0;
  stroke.reset();
  keepStrokeFields();
  if (auto b = m.find(BABY)) b->setX(1700);
  // No fire burns here yet: a crackle still going from an earlier visit
  // (a menu exit leaves it on) stops, and switching the effects back on
  // brings none.
  m.stopChannel(CRACKLE_CHANNEL);
  host().shared().fireNum = 0;
}

// ---- the opening: the girl, the baby, nightfall, the lamp asked for

void Page5Scene::funM1() {
  host().effect("dreeupsound");
  slideIn(mechanics().find(GIRL), Axis::X, 967, 1200);
  host().after(700, [this] { funMM1(); });
}

void Page5Scene::funMM1() {
  host().effect("dreeupsound");
  slideIn(mechanics().find(BABY), Axis::X, 1249, 1200);
  host().after(1200, [this] { funM2(); });
}

void Page5Scene::funM2() {
  host().effect("dreeupsound");
  fadeIn(mechanics().find(NIGHT), 2500);
  host().after(1000, [this] { funM3(); });
}

void Page5Scene::funM3() {
  ask(1);
  mechanics().offer({HINTS, 2, "hitCc1"});
  slide(mechanics().find(GOAL), Axis::Y, 106, 900);
}

void Page5Scene::ask(int frame) {
  if (auto b = mechanics().clip(BUBBLE)) {
    b->gotoAndStop(frame);
    popIn(b);
  }
}

// ---- the fire, item by item

void Page5Scene::funM4() {
  host().effect("bubblesound");
  slideIn(mechanics().find(PANEL), Axis::X, 66, 1200);
  host().after(600, [this] { funM5(); });
}

void Page5Scene::funM5() {
  ask(3);
  // The first item is on its first frame already.
  auto& m = mechanics();
  if (auto i = m.find(item(1))) {
    if (auto* c = i->asContainer()) c->mouseChildren = false;
    SceneMechanics::arm(i.get());
  }
  m.hover(item(1));
}

void Page5Scene::offerItem(const std::string& path) {
  auto& m = mechanics();
  auto i = m.clip(path);
  if (!i) return;
  i->gotoAndStop(ITEM_READY);
  i->mouseChildren = false;
  SceneMechanics::arm(i.get());
  m.hover(path);
}

void Page5Scene::takeItem(const std::string& path) {
  if (auto i = mechanics().clip(path)) {
    i->mouseEnabled = false;
    i->gotoAndStop(ITEM_USED);
  }
}

void Page5Scene::funM6() {
  ++countF;
  if (countF != STICK_COUNT) return;
  auto& m = mechanics();
  host().effect("bubblesound");
  rt::Mouse::show();
  m.setCursorFrame(IDLE_CURSOR_FRAME);
  slide(m.find(GOAL), Axis::Y, -500, 900);
  ask(4);
  offerItem(item(2));
}

void Page5Scene::funM7() {
  ask(5);
  offerItem(item(3));
}

void Page5Scene::funM8() {
  ask(6);
  offerItem(item(4));
}

// ---- the match

StrokeGuide Page5Scene::guide() {
  StrokeGuide g;
  g.guide = GUIDE;
  g.cursorFrame = STROKE_CURSOR_FRAME;
  g.first = [this] { strike(); };
  return g;
}

void Page5Scene::funM9() { mechanics().offerStroke(stroke, guide(), 2); }

void Page5Scene::strike() {
  // The stroke has played rollsound, idled the cursor, shown the pointer and
  // put the guide away.
  if (auto s = mechanics().clip(MATCH)) s->gotoAndPlay(2);
  slide(mechanics().find(GOAL), Axis::Y, -500, 900);
}

void Page5Scene::funM10() {
  host().effect("bubblesound");
  slide(mechanics().find(GOAL), Axis::Y, 106, 900);
  mechanics().offer({HINTS, 4, "hitCc3"});
}

void Page5Scene::lightTheFire() {
  auto& m = mechanics();
  if (auto f = m.clip(FIRE)) f->gotoAndStop(7);
  host().effect("firesound");
  // Only one crackle ever: the channel's earlier loop would play on under
  // the new one.
  m.stopChannel(CRACKLE_CHANNEL);
  host().effect("campfiresound");
  host().shared().fireNum = 1;
  slide(m.find(GOAL), Axis::Y, -500, 900);
  m.satisfied(BUBBLE);
  host().after(800, [this] { funM11(); });
}

void Page5Scene::funM11() {
  host().effect("bubblesound");
  auto& m = mechanics();
  auto b = m.clip(BUBBLE);
  if (!b) return;
  b->gotoAndStop(8);
  photoIn(b, 1400, m.bound([this] {
    auto& mm = mechanics();
    if (auto t = std::dynamic_pointer_cast<rt::TextField>(mm.find(THANKS_TEXT)))
      host().locText(t, "IDS_TR_THANK_YOU", 2, true, "caseUp");
    mm.hover(NEXT);
  }));
}

// ---- presses, releases and moves

void Page5Scene::downfunD4(rt::MouseEvent& e) {
  auto& m = mechanics();
  // 1. The stroke's press.
  if (starthit4 != 3 && m.cursorFrame() == STROKE_CURSOR_FRAME) {
    m.strokePress(stroke, guide());
    keepStrokeFields();
  }
  // 2. The lamp in the camp: its close-up.
  if (m.pressedArmed(e, "arrMc3.hitCc1")) {
    host().effect("clicksound");
    m.offer({HINTS, 3, "hitCc2"});
    host().effect("dreeupsound");
    if (auto z = m.clip(CLOSE_UP)) popIn(z);
  }
  // 3. The lamp's knob: the lamp is lit, in the close-up and in the camp.
  if (m.pressedArmed(e, "arrMc3.hitCc2")) {
    host().effect("clicksound");
    if (auto h = m.clip(HINTS)) h->gotoAndStop(1);
    if (auto l = m.clip(CLOSE_UP_LAMP)) l->gotoAndStop(2);
    if (auto l = m.clip(CAMP_LAMP)) l->gotoAndStop(2);
    host().effect("dreeupsound");
    popOut(m.find(CLOSE_UP));
    slide(m.find(GOAL), Axis::Y, -600, 900);
    m.satisfied(BUBBLE);
    host().after(700, [this] { funM4(); });
  }
  // 4-6. The sticks, the grass and the cones into the hand.
  struct Take {
    int item, carry, fireFrame;
  };
  for (const Take& t : {Take{1, STICKS, 2}, Take{2, GRASS, 3}, Take{3, CONES, 5}}) {
    if (!m.pressedArmed(e, item(t.item))) continue;
    Carry carry;
    carry.frame = t.carry;
    carry.take = [this, t] { takeItem(item(t.item)); };
    m.pickUp(carry);
    host().effect("bubblesound");
    m.satisfied(BUBBLE);
    slide(m.find(GOAL), Axis::Y, 106, 900);
    if (auto f = m.clip(FIRE)) f->gotoAndStop(t.fireFrame);  // stick spots ready, or the grass's or cones' place
  }
  // 7. The matches: the panel goes, the match's close-up comes.
  if (m.pressedArmed(e, item(4))) {
    host().effect("clicksound");
    host().effect("bubblesound");
    takeItem(item(4));
    m.satisfied(BUBBLE);
    slide(m.find(GOAL), Axis::Y, 106, 900);
    slide(m.find(PANEL), Axis::X, -300, 1200);
    host().effect("dreeupsound");
    if (auto z = m.clip(CLOSE_UP)) {
      z->gotoAndStop(2);
      popIn(z);
    }
    host().after(600, [this] { funM9(); });
  }
  // 8. The burning match into the hand.
  if (m.pressedArmed(e, "arrMc3.hitCc3")) {
    Carry carry;
    carry.frame = BURNING_MATCH;
    carry.step = {HINTS, 4, "hitCc3"};
    carry.pointFrame = 1;
    m.pickUp(carry);
    host().effect("dreeupsound");
    popOut(m.find(CLOSE_UP));
    ask(7);
    if (auto s = m.clip(MATCH)) s->gotoAndStop("end");
  }
  // 9. The next button ends level 2.
  if (m.pressedArmed(e, NEXT)) {
    m.stopChannel(CRACKLE_CHANNEL);
    m.pressNext({.button = NEXT, .label = "empty", .fields = {{"fireNum", rt::Value(0)}, {"levelNum", rt::Value(2)}}},
                e);
  }
}

void Page5Scene::upfun4(rt::MouseEvent&) {
  auto& m = mechanics();
  // 1. The stroke's release starts it over.
  if (m.cursorFrame() == STROKE_CURSOR_FRAME) {
    m.strokeRelease(stroke, guide());
    keepStrokeFields();
  }
  // What the hand holds, let go away from its place, stays in the hand.
  const int held = m.cursorFrame();
  // 2. The burning match onto the fire.
  if (held == BURNING_MATCH)
    m.drop({.targets = {FIRE_TARGET}, .sound = "clicksound", .placed = [this](size_t) { lightTheFire(); },
            .snapBackOnMiss = false});
  // 3-4. The cones and the grass.
  if (held == CONES)
    m.drop({.targets = {FIRE_TARGET}, .sound = "clicksound", .placed = [this](size_t) {
              if (auto f = mechanics().clip(FIRE)) f->gotoAndStop(6);
              slide(mechanics().find(GOAL), Axis::Y, -500, 900);
              host().after(500, [this] { funM8(); });
            },
            .snapBackOnMiss = false});
  if (held == GRASS)
    m.drop({.targets = {FIRE_TARGET}, .sound = "clicksound", .placed = [this](size_t) {
              if (auto f = mechanics().clip(FIRE)) f->gotoAndStop(4);
              slide(mechanics().find(GOAL), Axis::Y, -500, 900);
              host().after(500, [this] { funM7(); });
            },
            .snapBackOnMiss = false});
  // 5. The sticks: the first free spot under the hand takes one; the rest
  // stay in the hand until the seventh is laid.
  if (held == STICKS) {
    m.drop({.targets = {kSpots.begin(), kSpots.end()},
            .free =
                [this](size_t i) {
                  auto spot = mechanics().clip(kSpots[i]);
                  return spot && spot->currentFrame() == SPOT_FREE;
                },
            .sound = "rollsound",
            .placed =
                [this](size_t i) {
                  if (auto spot = mechanics().clip(kSpots[i])) spot->gotoAndStop(SPOT_LAID);
                  funM6();
                },
            .keepLoad = true,
            .snapBackOnMiss = false});
  }
}

void Page5Scene::moveFun4(rt::MouseEvent&) {
  auto& m = mechanics();
  if (!m.onScene()) return;
  m.applyCursorRule();
  m.strokeMove(stroke, guide());
  keepStrokeFields();
}

void Page5Scene::keepStrokeFields() {
  starthit4 = stroke.state();
  drawing4 = stroke.pressed();
}

OVRILLA_REGISTER_SCENE(Page5Scene);

}  // namespace ovrilla
