/*
 * Plays a drag-and-drop scene whose state sits mostly in clip frames: the cursor's frame tells
 * what is carried, and a list item's frame whether it can be taken, is on its way or is placed. A
 * press picks something up, the release decides where it goes, and a placed thing adds to countA.
 * The last one starts a chain of timed steps in which two gifts are asked for and given. After
 * each gift the chain rests until funK5 or funK7 is called by name.
 */
#include "scenes/page6/Page6Scene.h"

#include "runtime/display/Mouse.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace ovrilla {
namespace {

constexpr const char* PANEL = "panMc4";
constexpr const char* STRIP = "panMc4.Mcc";
constexpr const char* UP = "panMc4.upbtn";
constexpr const char* DOWN = "panMc4.downbtn";
constexpr const char* CAMP = "mainthings";
constexpr const char* DAD = "mainthings.Modq1";
constexpr const char* KID = "mainthings.Modq2";
constexpr const char* WISH1 = "drF1";
constexpr const char* WISH2 = "drF2";
constexpr const char* NEXT = "drF2.nextBtn02";
constexpr const char* GIFT_PANEL = "loadF";
constexpr const char* HINT = "arrMc4";
constexpr const char* TAKER = "arrMc4.hitCc6";

// Nine things use cursor frames 50 to 58, just below the two gifts; an eleventh item would land on
// BOOK_FRAME and be released as the book.
constexpr int FIRST_ITEM_FRAME = 50;  // list item i is carried on frame 49 + i
constexpr int BOOK_FRAME = 60, TREAT_FRAME = 61;
constexpr double PANEL_OUT_X = -500, PANEL_IN_X = 52, GIFT_AWAY_Y = -500, GIFT_SHOWN_Y = 63;
constexpr double STRIP_MS = 1000;

std::string item(int i) { return std::string(STRIP) + ".VV" + std::to_string(i); }
std::string place(int i) { return std::string(CAMP) + ".WW" + std::to_string(i); }

}  // namespace

void Page6Scene::declare(SceneSetup& s) {
  // Nothing in this class calls funK5 or funK7 directly. They are reached by these names, so
  // renaming a step here leaves the story standing after a gift.
  s.step("funK5", [this](const rt::Args&) { funK5(); });
  s.step("funK7", [this](const rt::Args&) { funK7(); });
  s.field("countA", countA);
}

void Page6Scene::enter(SceneEntry& e) {
  e.openingDelayMs = 800;
  e.reset = [this] {
    auto& m = mechanics();
    if (auto p = m.find(PANEL)) p->setX(PANEL_OUT_X);
    if (auto night = m.find("bgY.nightMc")) night->setVisible(true);
    // The bubbles wait on frames other than 1, the frame on which they ask; funK4 and funK6 turn
    // them to it. WISH2 serves twice: funK8 moves it on to frame 2 for the next button.
    if (auto w = m.clip(WISH1)) w->gotoAndStop(2);
    if (auto w = m.clip(WISH2)) w->gotoAndStop(3);
    if (auto g = m.find(GIFT_PANEL)) g->setY(GIFT_AWAY_Y);
    countA = 0;
    // One crackle at most, however often the scene is entered.
    m.stopChannel("campsoundChannel");
    host().effect("campfiresound");
    // The root hands fireNum to its sound control through a callback, and sets it back to 0 when
    // the end screen is left for the menu.
    host().shared().fireNum = 1;
  };
  e.opening = [this] { funK1(); };
  e.listeners.press = [this](rt::MouseEvent& ev) { press(ev); };
  e.listeners.release = [this](rt::MouseEvent& ev) { release(ev); };
  e.listeners.move = [this](rt::MouseEvent&) { mechanics().applyCursorRule(); };
}

// ---- the strip

// The strip moves only from one of its stops; a press while it moves finds
// none and does nothing.
bool Page6Scene::scroll(const rt::Event& e) {
  auto& m = mechanics();
  auto strip = m.find(STRIP);
  if (!strip) return false;
  // Up takes y from -5 to -409 and then to -835, where Up goes off; Down takes it back and goes
  // off at -5. The stops are compared exactly, so the slides must end on the same constants.
  const double y = strip->y();
  auto moveTo = [&](double to) {
    m.sound("panel2sound");
    slide(strip, Axis::Y, to, STRIP_MS);
  };
  // A scroll button comes on (its active look, armed, hover feedback) or
  // goes off (its inactive look, disarmed, no hover feedback).
  auto enable = [&](const char* path, bool on) {
    if (auto b = m.clip(path)) {
      b->gotoAndStop(on ? 1 : 2);
      SceneMechanics::arm(b.get(), on);
    }
    if (on)
      m.hover(path);
    else
      m.unhover(path);
  };
  if (m.pressedArmed(e, UP) && y == STRIP_TOP) {
    moveTo(STRIP_MIDDLE);
    enable(DOWN, true);
    return true;
  }
  if (m.pressedArmed(e, UP) && y == STRIP_MIDDLE) {
    moveTo(STRIP_BOTTOM);
    enable(UP, false);
    return true;
  }
  if (m.pressedArmed(e, DOWN) && y == STRIP_BOTTOM) {
    moveTo(STRIP_MIDDLE);
    enable(UP, true);
    return true;
  }
  if (m.pressedArmed(e, DOWN) && y == STRIP_MIDDLE) {
    moveTo(STRIP_TOP);
    enable(DOWN, false);
    return true;
  }
  return false;
}

// ---- stage listeners

void Page6Scene::press(rt::MouseEvent& e) {
  auto& m = mechanics();
  // A press that scrolls ends here, so it cannot also pick up an item lying under the button.
  if (scroll(e)) return;
  for (int i = 1; i <= THINGS; ++i) {
    auto it = m.clip(item(i));
    // Frame 1 is an item still in the strip. Frame 2 is one being carried and frame 3 one already
    // placed, so neither can be taken a second time.
    if (!it || it->currentFrame() != 1 || !m.pressedOn(e, item(i))) continue;
    m.sound("clicksound");
    rt::Mouse::hide();
    if (auto c = m.cursor()) {
      c->startDrag(true);
      c->setVisible(true);
    }
    // Item 4 gives cursor frame 53, from which release works the number back out.
    m.setCursorFrame(FIRST_ITEM_FRAME + i - 1);
    if (auto p = m.clip(place(i))) p->gotoAndStop(2);
    it->gotoAndStop(2);
    return;
  }
  if (m.pressedArmed(e, "arrMc4.hitCc4")) {
    m.sound("clicksound");
    rt::Mouse::hide();
    m.setCursorFrame(BOOK_FRAME);
    if (auto h = m.clip(HINT)) h->gotoAndStop(7);
    if (auto p = m.clip(place(4))) p->gotoAndStop(4);
    return;
  }
  if (m.pressedArmed(e, "arrMc4.hitCc5")) {
    m.sound("clicksound");
    rt::Mouse::hide();
    m.setCursorFrame(TREAT_FRAME);
    if (auto h = m.clip(HINT)) h->gotoAndStop(8);
    if (auto p = m.clip(place(6))) p->gotoAndStop(3);
    return;
  }
  m.pressNext({.button = NEXT, .label = "endpage", .fields = {{"levelNum", rt::Value(int64_t(3))}}}, e);
}

void Page6Scene::release(rt::MouseEvent&) {
  auto& m = mechanics();
  // Taken before idle() replaces the frame, since the rest of the release is decided by it.
  const int carried = m.cursorFrame();
  auto idle = [&] {
    m.setCursorFrame(IDLE_CURSOR_FRAME);
    rt::Mouse::show();
  };
  // A gift: over the visitor who asked, or back to its place in the camp.
  auto gift = [&](const char* visitor, int panelFrame, const char* wish, int hintFrame, const char* hotspot,
                  int thing) {
    if (m.hotSpotOver(TAKER)) {
      m.sound("dreeupsound");
      idle();
      if (auto h = m.clip(HINT)) h->gotoAndStop(1);
      if (auto v = m.clip(visitor)) v->gotoAndStop(2);
      if (auto g = m.clip(GIFT_PANEL)) {
        g->gotoAndStop(panelFrame);
        slide(g, Axis::Y, GIFT_SHOWN_Y, 1200);
      }
      photoOut(m.find(wish), 1000);
      return;
    }
    m.sound("wrongsound");
    idle();
    // The same hint frame and hotspot that funK4 or funK6 offered, so that the gift can be tried
    // again after a miss.
    m.offer({HINT, hintFrame, hotspot});
    if (auto p = m.clip(place(thing))) p->gotoAndStop(1);
  };
  // The gifts are sorted out before the item arithmetic, where frames 60 and 61 would give 11 and
  // 12 and be dropped with the cursor still carrying.
  if (carried == TREAT_FRAME) return gift(KID, 3, WISH2, 6, "hitCc5", 6);
  if (carried == BOOK_FRAME) return gift(DAD, 2, WISH1, 5, "hitCc4", 4);
  const int i = carried - FIRST_ITEM_FRAME + 1;
  if (i < 1 || i > THINGS) return;
  auto it = m.clip(item(i));
  auto p = m.clip(place(i));
  // Only the item's own place counts; another outline under the pointer is a miss.
  if (it && p && it->currentFrame() == 2 && m.hotSpotOver(p.get())) {
    m.sound("dreeupsound");
    idle();
    p->gotoAndStop(1);
    it->gotoAndStop(3);
    placed(i);
    return;
  }
  m.sound("wrongsound");
  idle();
  if (p) p->gotoAndStop(3);
  // Back on frame 1, the frame press looks for, so the item can be picked up again.
  if (it) it->gotoAndStop(1);
}

void Page6Scene::placed(int i) {
  auto& m = mechanics();
  // Placing thing 3 brings the Up button on, with the same three steps scroll takes for a button.
  if (i == 3)
    if (auto up = m.clip(UP)) {
      SceneMechanics::arm(up.get());
      m.hover(UP);
      up->gotoAndStop(1);
    }
  m.after(400, [this] { funK2(); });
}

// ---- timed steps

void Page6Scene::funK1() {
  mechanics().sound("dreeupsound");
  slideIn(mechanics().find(PANEL), Axis::X, PANEL_IN_X, 1200);
}

void Page6Scene::funK2() {
  // Runs once for each placed thing: counts 1 to 8 end here and the ninth moves on. The test is
  // for equality, so without the reset to 0 in enter a second visit would count on from 9 and
  // never pass.
  if (++countA != THINGS) return;
  mechanics().sound("dreeupsound");
  slide(mechanics().find(PANEL), Axis::X, PANEL_OUT_X, 700);
  mechanics().after(600, [this] { funK3(); });
}

void Page6Scene::funK3() {
  mechanics().sound("bubblesound");
  photoIn(mechanics().find(DAD), 1000);
  photoIn(mechanics().find(KID), 1500);
  mechanics().after(600, [this] { funK4(); });
}

void Page6Scene::funK4() {
  auto& m = mechanics();
  m.sound("bubblesound");
  if (auto w = m.clip(WISH1)) {
    w->gotoAndStop(1);
    photoIn(w, 1000);
  }
  m.offer({HINT, 5, "hitCc4"});
}

void Page6Scene::funK5() {
  auto& m = mechanics();
  m.sound("dreeupsound");
  slide(m.find(GIFT_PANEL), Axis::Y, GIFT_AWAY_Y, 1200);
  if (auto d = m.clip(DAD)) d->gotoAndStop(1);
  m.after(1000, [this] { funK6(); });
}

void Page6Scene::funK6() {
  auto& m = mechanics();
  m.sound("bubblesound");
  if (auto w = m.clip(WISH2)) {
    w->gotoAndStop(1);
    photoIn(w, 1000);
  }
  m.offer({HINT, 6, "hitCc5"});
}

void Page6Scene::funK7() {
  auto& m = mechanics();
  m.sound("dreeupsound");
  slide(m.find(GIFT_PANEL), Axis::Y, GIFT_AWAY_Y, 1200);
  if (auto k = m.clip(KID)) k->gotoAndStop(1);
  m.after(1000, [this] { funK8(); });
}

void Page6Scene::funK8() {
  auto& m = mechanics();
  m.sound("bubblesound");
  m.celebrate();
  if (auto w = m.clip(WISH2)) {
    w->gotoAndStop(2);
    photoIn(w, 1000);
  }
  // The next button gets its hover feedback only now, when the bubble that carries it has turned
  // to frame 2.
  m.hover(NEXT);
}

OVRILLA_REGISTER_SCENE(Page6Scene);

}  // namespace ovrilla
