/*
 * Plays the scene as a chain of small steps: a step shows or moves something and starts its
 * successor from a timer, until one offers a hotspot and the chain waits for the player. A press
 * on an armed hotspot picks a thing up, and the release reads the cursor frame to learn what is
 * carried and which target and follow-up step belong to it. That frame is the only record of the
 * load kept here, so each pick-up frame has to be covered by a branch in the release. The stroke
 * gesture runs beside this and continues the chain through the two callbacks of guide().
 */
#include "scenes/page2/Page2Scene.h"

#include <string>

#include "runtime/display/Mouse.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace ovrilla {
namespace {

constexpr const char* kBubble = "ModelMc1.drMc";
constexpr const char* kHints = "arrMc1";
constexpr const char* kPanel = "panMc";
constexpr const char* kBagPeek = "bagMc.object1";

// Cursor frames of the things carried in this scene.
constexpr int kBagFrame = 59;
constexpr int kFirstItemFrame = 14;  // items 1 to 5: frames 14 to 18
constexpr int kMugFrame = 19;
constexpr int kSandwichFrame = 20;
constexpr int kAppleFrame = 21;
constexpr int kBottleFrame = 22;
constexpr int kItems = 5;
// While the first item is carried the hint shows the way to its slot.
constexpr int kWayToSlotFrame = 13;

std::string hotspot(int n) { return "hitAc" + std::to_string(n); }
// Slots 1 to 5 take the things from the bag, slot 6 the mug and slot 7 the lunchbox. Slot 2 is
// used a second time, as the place the bottle is taken from.
std::string slot(int k) { return std::string(kPanel) + ".obj" + std::to_string(k); }
Hint itemHint(int k) { return {kHints, k + 1, hotspot(k)}; }
Hint bagHint() { return {kHints, 11, hotspot(11)}; }
Hint mugHint() { return {kHints, 7, hotspot(6)}; }
Hint lunchboxHint() { return {kHints, 8, hotspot(7)}; }
// Frame 9 serves both hitAc8 and hitAc9, so the hint frame stops running one ahead of the hotspot:
// here it is 10 with hitAc10, and for the bag 11 with hitAc11.
Hint bottleHint() { return {kHints, 10, hotspot(10)}; }
constexpr int kFindFrame = 9;  // hitAc8 at the sandwich, hitAc9 at the apple

}  // namespace

void Page2Scene::declare(SceneSetup& setup) {
  setup.step("funC23", [this](const rt::Args&) { funC23(); });
  setup.field("starthit1", starthit1_);
  setup.field("drawing1", drawing1_);
  setup.field("countR", countR_);
}

void Page2Scene::enter(SceneEntry& e) {
  e.wipeFrame = 7;
  e.openingDelayMs = 700;
  e.reset = [this] { reset(); };
  e.opening = [this] { funDC1(); };
  e.listeners = {.press = [this](rt::MouseEvent& ev) { press(ev); },
                 .release = [this](rt::MouseEvent& ev) { release(ev); },
                 .move = [this](rt::MouseEvent& ev) { move(ev); }};
}

// The counter has to start at 0, because funC20 goes on only when it reaches exactly 2.
void Page2Scene::reset() {
  auto& m = mechanics();
  if (auto girl = m.find("ModelMc1")) girl->setX(-1000);
  m.hideBubble(kBubble);
  show("bagMc", false);
  if (auto panel = m.find(kPanel)) panel->setY(ITEM_PANEL_WAIT_Y);
  stroke_.reset();
  starthit1_ = 0;
  drawing1_ = false;
  countR_ = 0;
  if (auto child = m.find("baby1")) child->setX(-1000);
}

// ---- the stage listeners

void Page2Scene::press(rt::MouseEvent& e) {
  auto& m = mechanics();
  // The bag's hotspot is tested alone. On any other press the stroke sees the event first, and the
  // loop then stops at the first armed hotspot that was hit, so one press starts at most one
  // action.
  if (m.pressedArmed(e, "arrMc1.hitAc11")) {
    pickBag();
  } else {
    m.strokePress(stroke_, guide());
    for (int k = 1; k <= 10; ++k) {
      if (!m.pressedArmed(e, std::string(kHints) + "." + hotspot(k))) continue;
      if (k <= kItems) pickItem(k);
      else if (k == 6) pickMug();
      else if (k == 7) openLunchbox();
      else if (k == 8) pickFindThing(1);
      else if (k == 9) pickFindThing(2);
      else pickBottle();
      break;
    }
  }
  starthit1_ = stroke_.state();
  drawing1_ = stroke_.pressed();
}

void Page2Scene::release(rt::MouseEvent&) {
  auto& m = mechanics();
  const int f = m.cursorFrame();
  if (f == kBagFrame) {
    m.drop({.targets = {"bagMc"}, .placed = [this](size_t) { bagDown(); }});
  } else if (f == STROKE_CURSOR_FRAME) {
    m.strokeRelease(stroke_, guide());
  } else if (f == kBottleFrame) {
    m.drop({.targets = {"FindMc.p003"}, .placed = [this](size_t) { bottlePlaced(); }});
  } else if (f == kAppleFrame) {
    // The numbers cross: the apple is thing 2 but belongs in p001, the sandwich is thing 1 and
    // belongs in p002. pickFindThing and findThingPlaced hold the same pairing, so a change has to
    // be made in all three.
    m.drop({.targets = {"FindMc.p001"}, .placed = [this](size_t) { findThingPlaced(2); }});
  } else if (f == kSandwichFrame) {
    m.drop({.targets = {"FindMc.p002"}, .placed = [this](size_t) { findThingPlaced(1); }});
  } else if (f >= kFirstItemFrame && f < kFirstItemFrame + kItems) {
    // Cursor frame 16 gives 16 - 14 + 1 = 3, so only slot 3 accepts it. The range ends before 19,
    // which is the mug.
    const int k = f - kFirstItemFrame + 1;
    m.drop({.targets = {slot(k)}, .placed = [this, k](size_t) { itemPlaced(k); }});
  } else if (f == kMugFrame) {
    m.drop({.targets = {slot(6)}, .placed = [this](size_t) { mugPlaced(); }});
  }
  starthit1_ = stroke_.state();
  drawing1_ = stroke_.pressed();
}

void Page2Scene::move(rt::MouseEvent&) {
  mechanics().applyCursorRule();
  mechanics().strokeMove(stroke_, guide());
  starthit1_ = stroke_.state();
  drawing1_ = stroke_.pressed();
}

StrokeGuide Page2Scene::guide() {
  return {.guide = "dragarr2", .first = [this] { bagOpened(); }, .second = [this] { bagClosed(); }};
}

// ---- opening and the bag

void Page2Scene::funDC1() {
  host().effect("dreeupsound");
  slideIn(mechanics().find("baby1"), Axis::X, 330, 700);
  host().after(700, [this] { funC1(); });
}

void Page2Scene::funC1() {
  host().effect("dreeupsound");
  slideIn(mechanics().find("ModelMc1"), Axis::X, 97, 700);
  host().after(400, [this] { funCa4(); });
}

void Page2Scene::funCa4() { mechanics().offer(bagHint()); }

void Page2Scene::pickBag() {
  mechanics().pickUp({.frame = kBagFrame,
                      .step = bagHint(),
                      .pointFrame = 1,
                      .take =
                          [this] {
                            show("baby1.bagS1", false);
                            show("baby1.bagS2", false);
                            toFrame("bagMc", 3);
                            show("bagMc", true);
                          },
                      .restore =
                          [this] {
                            show("baby1.bagS1", true);
                            show("baby1.bagS2", true);
                            show("bagMc", false);
                          }});
}

void Page2Scene::bagDown() {
  toFrame("bagMc", 1);
  show("bagMc", true);
  host().after(700, [this] { funC4(); });
}

void Page2Scene::funC4() { mechanics().offerStroke(stroke_, guide(), 2); }

void Page2Scene::bagOpened() {
  toFrame("bagMc", 2);
  host().after(600, [this] { funC5(); });
}

void Page2Scene::funC5() {
  mechanics().ask(kBubble, "1");
  host().after(700, [this] { funC6(); });
}

// Does for item 1 what offerItem does for the others, and also leads on to the item panel sliding
// in. Later items find the panel already in place, so this happens once.
void Page2Scene::funC6() {
  toFrame("bagMc", 2);
  toFrame(kBagPeek, 1);
  show(kBagPeek, true);
  mechanics().offer(itemHint(1));
  host().after(700, [this] { funC3(); });
}

void Page2Scene::funC3() {
  host().effect("dreeupsound");
  slideIn(mechanics().find(kPanel), Axis::Y, ITEM_PANEL_SHOWN_Y, 700);
}

// ---- the five things in the bag

void Page2Scene::pickItem(int k) {
  mechanics().pickUp({.frame = kFirstItemFrame + k - 1,
                      .step = itemHint(k),
                      .pointFrame = k == 1 ? kWayToSlotFrame : 1,
                      .take = [this] { show(kBagPeek, false); },
                      .restore = [this] { show(kBagPeek, true); }});
}

void Page2Scene::itemPlaced(int k) {
  auto& m = mechanics();
  toFrame(slot(k), 2);
  host().effect("bubblesound");
  popIn(m.find(slot(k)));
  m.satisfied(kBubble);
  if (k < kItems) host().after(600, [this, k] { askItem(k + 1); });
  else host().after(600, [this] { funC15(); });
}

void Page2Scene::askItem(int k) {
  mechanics().ask(kBubble, std::to_string(k));
  host().after(700, [this, k] { offerItem(k); });
}

void Page2Scene::offerItem(int k) {
  toFrame("bagMc", 2);
  toFrame(kBagPeek, k);
  show(kBagPeek, true);
  mechanics().offer(itemHint(k));
}

// ---- closing the bag and the things beside it

void Page2Scene::funC15() { mechanics().offerStroke(stroke_, guide(), 3); }

void Page2Scene::bagClosed() {
  toFrame("bagMc", 1);
  host().after(600, [this] { funC16(); });
}

void Page2Scene::funC16() {
  mechanics().ask(kBubble, "6");
  host().after(700, [this] { funC17(); });
}

void Page2Scene::funC17() { mechanics().offer(mugHint()); }

void Page2Scene::pickMug() {
  mechanics().pickUp({.frame = kMugFrame,
                      .step = mugHint(),
                      .pointFrame = 1,
                      .take = [this] { show("out1", false); },
                      .restore = [this] { show("out1", true); }});
}

void Page2Scene::mugPlaced() {
  auto& m = mechanics();
  toFrame(slot(6), 2);
  host().effect("bubblesound");
  popIn(m.find(slot(6)));
  m.satisfied(kBubble);
  host().after(600, [this] { funC18(); });
}

void Page2Scene::funC18() {
  mechanics().ask(kBubble, "7");
  host().after(300, [this] { funC19(); });
}

void Page2Scene::funC19() { mechanics().offer(lunchboxHint()); }

// Acts on the press itself: nothing is carried, so release() has no branch for it. The closed box
// out2 gives way to FindMc, whose frame 2 is worked on from here.
void Page2Scene::openLunchbox() {
  auto& m = mechanics();
  host().effect("clicksound");
  show("out2", false);
  host().effect("bubblesound");
  toFrame("FindMc", 2);
  popIn(m.find("FindMc"));
  m.satisfied(kBubble);
  // Both things are offered at once, to be put in either order.
  m.offer({kHints, kFindFrame, hotspot(8)});
  // The offer names a single hotspot, so the second one on the same hint frame is armed by hand.
  SceneMechanics::arm(m.find(std::string(kHints) + "." + hotspot(9)).get());
}

// ---- the lunchbox

void Page2Scene::pickFindThing(int which) {
  auto& m = mechanics();
  const std::string thing = which == 1 ? "FindMc.Mm1" : "FindMc.Mm2";
  const std::string place = which == 1 ? "FindMc.p002" : "FindMc.p001";
  const std::string spot = std::string(kHints) + "." + hotspot(which == 1 ? 8 : 9);
  // The hint stays on its frame: the other thing stays offered meanwhile.
  m.pickUp({.frame = which == 1 ? kSandwichFrame : kAppleFrame,
            .step = {},
            .take =
                [this, &m, thing, place, spot] {
                  show(thing, false);
                  // A place shows frame 1 while it waits, 2 while its thing is carried and 3 once
                  // findThingPlaced has filled it.
                  toFrame(place, 2);
                  SceneMechanics::arm(m.find(spot).get(), false);
                },
            .restore =
                [this, &m, thing, place, spot] {
                  show(thing, true);
                  toFrame(place, 1);
                  SceneMechanics::arm(m.find(spot).get());
                }});
}

void Page2Scene::findThingPlaced(int which) {
  const std::string place = which == 1 ? "FindMc.p002" : "FindMc.p001";
  toFrame(place, 3);
  if (which == 2) host().effect("bubblesound");
  popIn(mechanics().find(place));
  funC20();
}

void Page2Scene::funC20() {
  // The first thing makes the count 1 and returns, whichever it is; the second makes it 2 and the
  // bottle is asked for. A further call would make it 3 and return as well, so the request comes
  // once.
  if (++countR_ != 2) return;
  mechanics().ask(kBubble, "2");
  host().after(300, [this] { funC21(); });
}

void Page2Scene::funC21() { mechanics().offer(bottleHint()); }

// Slot 2 was filled by itemPlaced(2) and now gives its content up: frame 1 while the bottle is
// carried, 2 again if it goes back, 3 after bottlePlaced.
void Page2Scene::pickBottle() {
  mechanics().pickUp({.frame = kBottleFrame,
                      .step = bottleHint(),
                      .pointFrame = 1,
                      .take =
                          [this] {
                            toFrame(slot(2), 1);
                            toFrame("FindMc.p003", 2);
                          },
                      .restore =
                          [this] {
                            toFrame(slot(2), 2);
                            toFrame("FindMc.p003", 1);
                          }});
}

void Page2Scene::bottlePlaced() {
  auto& m = mechanics();
  toFrame(slot(2), 3);
  toFrame("FindMc.p003", 3);
  host().effect("bubblesound");
  popIn(m.find("FindMc.p003"));
  m.satisfied(kBubble);
  host().after(700, [this] { funC22(); });
}

// ---- closing

void Page2Scene::funC22() {
  toFrame("FindMc", 3);
  fadeOut(mechanics().find("FindMc.panelJ"), 1000);
}

// Called by the lunchbox's animation when it has flown to the panel.
void Page2Scene::funC23() {
  toFrame(slot(7), 2);
  photoIn(mechanics().find(slot(7)), 1400);
  host().after(700, [this] { funC24(); });
}

void Page2Scene::funC24() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  slide(m.find("bagMc"), Axis::X, 1500, 700);
  m.ask(kBubble, "9");
  // All packed: the girl hops for joy.
  if (auto girl = m.clip("ModelMc1.girl")) girl->gotoAndPlay("hop");
  host().after(3000, [this] { funC25(); });
}

void Page2Scene::funC25() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  m.satisfied(kBubble);
  slide(m.find("ModelMc1"), Axis::X, -1000, 700);
  slide(m.find("baby1"), Axis::X, -1000, 1200);
  slide(m.find(kPanel), Axis::Y, ITEM_PANEL_WAIT_Y, 1200);
  host().after(600, [this] { funC26(); });
}

void Page2Scene::funC26() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  toFrame("bgg", 2);
  fadeIn(m.find("bgg"), 1000);
  // The listeners go before the last delay, so a press during it cannot start a pick-up while the
  // scene is being left.
  m.removeListeners();
  host().after(500, [this] { funC27(); });
}

void Page2Scene::funC27() { mechanics().leaveTo("page3", 0); }

// ---- helpers

void Page2Scene::show(const std::string& path, bool visible) {
  // A path that finds nothing is passed over silently, so a misspelt name shows only as a thing
  // that does not change.
  if (auto o = mechanics().find(path)) o->setVisible(visible);
}

void Page2Scene::toFrame(const std::string& path, int frame) {
  if (auto c = mechanics().clip(path)) c->gotoAndStop(frame);
}

OVRILLA_REGISTER_SCENE(Page2Scene);

}  // namespace ovrilla
