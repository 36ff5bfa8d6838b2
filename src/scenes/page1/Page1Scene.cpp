/*
 * Plays a fish cooking scene as a chain of short steps, in which one step moves the art, offers
 * the next hotspot or knife stroke and then waits. What moves the chain on is a timer, a stage
 * event, or a step that a clip calls by the name given in declare. What the player holds is read
 * from the cursor's frame, so press sets that frame and release, move and tick branch on it. Tilts
 * and shakes go to the movement prompt, which lets the seasoning animation play on when the
 * movement is made.
 */
#include "scenes/page1/Page1Scene.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/display/Mouse.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace ovrilla {
namespace {

// Instance paths of the scene's art, from the root.
constexpr const char* BG = "bgS";
constexpr const char* COOK = "bgS.modelU";
constexpr const char* BUBBLE = "bgS.drMc1";
constexpr const char* PANEL = "panMc3";
constexpr const char* THINGS = "thingsMc";
// The fish, its parts and the seasoning animation are nested in the board, so sliding the board
// carries them all along.
constexpr const char* BOARD = "thingsMc.itemMc2";
constexpr const char* FISH = "thingsMc.itemMc2.fishMc";
constexpr const char* FISH_PARTS = "thingsMc.itemMc2.fishMc.fish1";
constexpr const char* SEASONING = "thingsMc.itemMc2.fishMc.a1";
constexpr const char* GRILL = "thingsMc.thing6";
constexpr const char* GRILL_SWITCH = "thingsMc.thing6.onMc";
constexpr const char* PLATE = "thingsMc.thing7";
constexpr const char* HINT = "arrMc";
constexpr const char* GUIDE = "dragarr1";
constexpr const char* LOADER = "loaderMc";
constexpr const char* INFO = "hintMc";
constexpr const char* WELL = "well_Pan";
constexpr const char* NEXT = "well_Pan.nextBtn01";

// Bubble frames 1 to 8 stand for requests 1 to 8. Frame 9 equals no item number, so nothing can be
// delivered while it shows.
constexpr int EMPTY_BUBBLE = 9;
constexpr int FIRST_ITEM_FRAME = 42;  // request item n is carried on frame n + 41
// Cursor frames that also record what is in hand. With 2, 3, the seasonings' 6 to 10 and the
// request items' 42 to 49 they must stay distinct, or release would take one thing for another.
constexpr int KNIFE_FRAME = 4, BRUSH_FRAME = 5, SEASONED_FRAME = 11, COOKED_FRAME = 12;
// The two PANEL_ heights belong to the loader bar. The request panel moves between the ITEM_PANEL_
// heights instead.
constexpr double PANEL_SHOWN_Y = 96, PANEL_AWAY_Y = -300, INFO_SHOWN_Y = 119, INFO_AWAY_Y = -500;

// These helpers build numbered instance paths: item(3) is "panMc3.EE3", place(3) is "bgS.GG3".
std::string item(int n) { return std::string(PANEL) + ".EE" + std::to_string(n); }
std::string place(int n) { return std::string(BG) + ".GG" + std::to_string(n); }
std::string cutLine(int n) { return std::string(FISH) + ".cuttingMc" + std::to_string(n); }
std::string spot(int n) { return std::string(FISH) + ".round" + std::to_string(n); }
std::string hot(int n) { return std::string(HINT) + ".hitMc" + std::to_string(n); }

// The five seasonings in the order they are offered, with their hotspot and
// hint frame, carry frame, and where the seasoning animation starts.
struct Seasoning {
  const char* thing;
  int hotspot, hintFrame, carryFrame;
  const char* from;  // frame label, or "" for frame 2
  // True when the thing itself is popped away once it has been dropped on the fish.
  bool popsOut;
};
// The hint frames and hotspots are written out again in funB22 to funB26. Change both together, or
// the offer and the pick-up no longer name the same step.
constexpr Seasoning SEASONINGS[] = {
    {"thingsMc.thing1", 5, 7, 6, "", false},   {"thingsMc.thing2", 7, 9, 7, "a1", false},
    {"thingsMc.thing3", 6, 8, 8, "a2", false}, {"thingsMc.thing4", 8, 10, 9, "a3", true},
    {"thingsMc.thing5", 9, 11, 10, "a4", true},
};

// Built afresh for every use, so the offers, presses, moves and releases of a stroke all describe
// the same guide and cursor. Only move adds callbacks, to its own copy.
StrokeGuide knifeGuide() {
  StrokeGuide g;
  g.guide = GUIDE;
  g.cursorFrame = KNIFE_FRAME;
  g.idleAfter = false;  // the knife stays in the hand
  return g;
}

}  // namespace

// The prompt is given a function that finds the mechanics, not a reference, so they are looked up
// at each use and not during construction. Both lambdas keep this pointer, which holds because the
// scene cannot be copied.
Page1Scene::Page1Scene()
    : prompt_([this]() -> SceneMechanics& { return mechanics(); },
              // The movement is made: the seasoning plays on from its next frame.
              [this] {
                if (auto a1 = clip(SEASONING)) a1->play();
              }) {}

Page1Scene::~Page1Scene() = default;

// A path that finds no clip is skipped silently, so a mistyped name shows only as art that does
// not change.
void Page1Scene::frame(const std::string& path, int f) const {
  if (auto c = clip(path)) c->gotoAndStop(f);
}

void Page1Scene::play(const std::string& path, int f) const {
  if (auto c = clip(path)) c->gotoAndPlay(f);
}

// ---- entry and exit

void Page1Scene::declare(SceneSetup& s) {
  // The inner lambda copies this and fn, so it may outlive this call. The setup is held by
  // reference and used only while declare runs.
  auto step = [this, &s](const char* name, void (Page1Scene::*fn)()) {
    s.step(name, [this, fn](const rt::Args&) { (this->*fn)(); });
  };
  // Nothing in the C++ here calls the steps listed below directly; they are reached through these
  // strings. Renaming one breaks the chain without a compile error.
  step("funB7", &Page1Scene::funB7);
  step("funB9", &Page1Scene::funB9);
  step("funB11", &Page1Scene::funB11);
  step("funB14", &Page1Scene::funB14);
  step("funB15", &Page1Scene::funB15);
  step("funB23", &Page1Scene::funB23);
  step("funB24", &Page1Scene::funB24);
  step("funB25", &Page1Scene::funB25);
  step("funB26", &Page1Scene::funB26);
  step("funB27", &Page1Scene::funB27);
  step("funB28", &Page1Scene::funB28);
  step("funB29", &Page1Scene::funB29);
  step("funB33", &Page1Scene::funB33);
  // The prompts too belong to this visit: a seasoning clip left over from an
  // earlier visit calls nothing.
  s.step("fun_01", [this](const rt::Args&) { prompt_.tilt(); });
  s.step("fun_02", [this](const rt::Args&) { prompt_.shake(); });
  s.field("countB", countB);
  // The stroke's state has no second copy in the scene: these two names read it from the gesture
  // through a function.
  s.property("starthit2", [this] { return rt::Value(int64_t(stroke.state())); });
  s.property("drawing2", [this] { return rt::Value(stroke.pressed()); });
  s.field("c_Num", prompt_.c_Num);
  s.field("isSupported", prompt_.isSupported);
  s.field("accVar", prompt_.accVar);
  s.field("shake1", prompt_.shake1);
  s.field("shake2", prompt_.shake2);
}

// Moves nothing itself; it only hands over settings and the functions that make up a visit.
void Page1Scene::enter(SceneEntry& e) {
  e.wipeFrame = 2;
  e.openingDelayMs = 700;
  e.moreGamesButton = "moregames1";
  // The same scene object serves every arrival, so the count, the stroke and the prompt must be
  // cleared here. The cook and the request panel are parked out of place for funU1 and funU2 to
  // slide in.
  e.reset = [this] {
    mechanics().hover(NEXT);
    stroke.reset();
    if (auto l = mechanics().find(LOADER)) l->setY(PANEL_AWAY_Y);
    if (auto c = mechanics().find(COOK)) c->setX(-1000);
    if (auto p = mechanics().find(PANEL)) p->setY(ITEM_PANEL_WAIT_Y);
    countB = 0;
    prompt_.reset();
  };
  e.opening = [this] { funU1(); };
  e.listeners.press = [this](rt::MouseEvent& ev) { press(ev); };
  e.listeners.release = [this](rt::MouseEvent& ev) { release(ev); };
  e.listeners.move = [this](rt::MouseEvent& ev) { move(ev); };
  e.listeners.tick = [this] { tick(); };
  e.leave = [this] { leave(); };
}

// Whichever way the visit ends: the movement handlers and the tilt's turn
// stop, and the grill loop does not outlive the kitchen.
void Page1Scene::leave() {
  prompt_.leave();
  mechanics().stopChannel("grillsoundChannel");
}

// ---- stage listeners

void Page1Scene::press(rt::MouseEvent& e) {
  if (pressRequestItem(e)) return;
  // Does not return: with the knife in hand the press goes to the stroke and is still tested
  // against the targets below.
  if (mechanics().cursorFrame() == KNIFE_FRAME && stroke.state() != 3) mechanics().strokePress(stroke, knifeGuide());
  if (mechanics().pressedArmed(e, hot(1))) {
    mechanics().pickUp({.frame = 2, .step = {HINT, 2, "hitMc1"}, .pointFrame = 3,
              .take = [this] { frame("thingsMc.itemMc1", 2); },
              .restore = [this] { frame("thingsMc.itemMc1", 1); }});
    return;
  }
  if (mechanics().pressedArmed(e, hot(3))) {
    mechanics().pickUp({.frame = 3, .step = {HINT, 4, "hitMc3"}, .pointFrame = 5,
              .take = [this] { frame("thingsMc.itemMc4", 2); },
              .restore = [this] { frame("thingsMc.itemMc4", 1); }});
    return;
  }
  for (int line = 1; line <= 3; ++line)
    if (tapCut(e, line)) return;
  // The knife has no restore, because it is not dropped on a target. It stays in hand through both
  // strokes and the first scraping pass, until funB14 swaps it for the brush.
  if (mechanics().pressedArmed(e, hot(4))) {
    mechanics().pickUp({.frame = KNIFE_FRAME, .step = {HINT, 6, "hitMc4"}, .pointFrame = 1,
              .take = [this] { frame("thingsMc.itemMc3", 2); }});
    mechanics().offerStroke(stroke, knifeGuide(), 2);
    return;
  }
  for (const Seasoning& s : SEASONINGS) {
    if (!mechanics().pressedArmed(e, hot(s.hotspot))) continue;
    // Captured by value, so the callbacks do not depend on the loop variable.
    const std::string thing = s.thing;
    mechanics().pickUp({.frame = s.carryFrame, .step = {HINT, s.hintFrame, "hitMc" + std::to_string(s.hotspot)},
              .pointFrame = 12, .take = [this, thing] { frame(thing, 2); },
              .restore = [this, thing] { frame(thing, 1); }});
    return;
  }
  if (mechanics().pressedArmed(e, hot(10))) return grillOn();
  if (mechanics().pressedArmed(e, hot(11))) {
    mechanics().pickUp({.frame = SEASONED_FRAME, .step = {HINT, 14, "hitMc11"}, .pointFrame = 15,
              .take = [this] { frame(FISH, 5); }, .restore = [this] { frame(FISH, 4); }});
    return;
  }
  // Lifting the fish puts the grill back on frame 2, the frame grillOn gives it before any fish is
  // laid on it; restore returns it to frame 4.
  if (mechanics().pressedArmed(e, hot(13))) {
    mechanics().pickUp({.frame = COOKED_FRAME, .step = {HINT, 16, "hitMc13"}, .pointFrame = 17,
              .take = [this] { frame(GRILL, 2); }, .restore = [this] { frame(GRILL, 4); }});
    return;
  }
  if (mechanics().pressedArmed(e, hot(15))) return grillOff();
  if (mechanics().pressNext({.button = NEXT, .label = "page6", .disarm = true}, e)) return;
  // The device picture is tried last, and the prompt ignores the press unless it is waiting for a
  // tilt.
  prompt_.press(e);
}

void Page1Scene::release(rt::MouseEvent&) {
  // Comes before every return below, so a tilt drag ends with the button whatever is being
  // carried.
  prompt_.release();
  const int carried = mechanics().cursorFrame();
  // Carry frames 42 to 49 map back to items 1 to 8: frame 44 gives 44 - 42 + 1 = 3.
  if (carried >= FIRST_ITEM_FRAME && carried < FIRST_ITEM_FRAME + REQUESTS)
    return releaseRequestItem(carried - FIRST_ITEM_FRAME + 1);
  if (carried == KNIFE_FRAME) return mechanics().strokeRelease(stroke, knifeGuide());
  if (carried == COOKED_FRAME) {
    mechanics().drop({.targets = {hot(14)}, .placed = [this](size_t) {
              frame(PLATE, 2);
              mechanics().after(500, [this] { funB36(); });
            }});
    return;
  }
  // No timer leads on from this drop. The chain continues when funB33 is called by name.
  if (carried == SEASONED_FRAME) {
    mechanics().drop({.targets = {hot(12)}, .placed = [this](size_t) {
              mechanics().sound("firesound");
              frame(GRILL, 3);
              play(std::string(GRILL) + ".a1", 2);
              if (auto info = clip(INFO)) {
                info->setY(INFO_SHOWN_Y);
                info->gotoAndStop(4);
                popIn(info);
              }
              auto board = mechanics().find(BOARD);
              slide(board, Axis::X, -1200, 700);
              slide(board, Axis::Y, -49, 700);
            }});
    return;
  }
  for (const Seasoning& s : SEASONINGS) {
    if (carried != s.carryFrame) continue;
    // All five seasonings share hitMc4 as their target, the hotspot that also served to pick up
    // the knife. The row is copied so that the callback owns the one it needs.
    const Seasoning season = s;
    mechanics().drop({.targets = {hot(4)}, .placed = [this, season](size_t) {
              frame(BOARD, 2);
              frame(FISH, 3);
              if (auto a1 = clip(SEASONING)) {
                if (*season.from)
                  a1->gotoAndPlay(std::string(season.from));
                else
                  a1->gotoAndPlay(2);
              }
              if (season.popsOut) popOut(mechanics().find(season.thing));
            }});
    return;
  }
  if (carried == 2) {
    mechanics().drop({.targets = {hot(2)}, .placed = [this](size_t) {
              frame(BOARD, 2);
              mechanics().after(500, [this] { funB6(); });
            }});
    return;
  }
  // Moving the first cut line to frame 2 is what opens it, since tapCut refuses a line on frame 1.
  // With mouseChildren off, the line itself is the target of a press, not the art inside it.
  if (carried == 3) {
    mechanics().drop({.targets = {hot(2)}, .placed = [this](size_t) {
              frame(BOARD, 2);
              frame(cutLine(1), 2);
              if (auto line = clip(cutLine(1))) {
                SceneMechanics::arm(line.get());
                line->mouseChildren = false;
              }
              if (auto l = clip(LOADER)) {
                l->gotoAndStop(2);
                slide(l, Axis::Y, PANEL_SHOWN_Y, 700);
              }
            }});
  }
}

void Page1Scene::move(rt::MouseEvent& e) {
  mechanics().applyCursorRule();
  if (mechanics().cursorFrame() == KNIFE_FRAME) {
    // The first stroke plays the head and leads through funB12 to the offer of the second; the
    // second plays the tail and leads to funB13, which starts the scraping.
    StrokeGuide g = knifeGuide();
    g.first = [this] {
      mechanics().sound("knifesound");
      play(std::string(FISH_PARTS) + ".head", 2);
      mechanics().after(400, [this] { funB12(); });
    };
    g.second = [this] {
      mechanics().sound("knifesound");
      play(std::string(FISH_PARTS) + ".tail", 2);
      mechanics().after(300, [this] { funB13(); });
    };
    mechanics().strokeMove(stroke, g);
  }
  // Every move is passed on, also with the knife in hand. The prompt uses it only during a tilt
  // drag or while a shake is wanted.
  prompt_.move(e);
}

// The rub: no press is needed, moving the tool over the fish is enough.
void Page1Scene::tick() {
  // Only fish frame 2, set by funB13, has scraping, so on other frames the tick ends here before
  // looking at any spot.
  auto fish = clip(FISH);
  if (!fish || fish->currentFrame() != 2) return;
  auto bar = clip(std::string(LOADER) + ".barMc");
  for (int i = 1; i <= SCALE_SPOTS; ++i) {
    auto s = clip(spot(i));
    if (!s || !mechanics().hotSpotOver(s.get())) continue;
    const int tool = mechanics().cursorFrame();
    // Each spot counts once in each pass. The knife needs it hidden and then shows it; the brush
    // needs it on frame 1 and then plays it from frame 2. A full pass over the 35 spots thus moves
    // the bar 35 times.
    if (tool == KNIFE_FRAME && !s->visible()) {
      s->setVisible(true);
      if (bar) bar->nextFrame();
    } else if (tool == BRUSH_FRAME && s->currentFrame() == 1) {
      s->gotoAndPlay(2);
      if (bar) bar->nextFrame();
    }
  }
}

// ---- requests

void Page1Scene::funU1() {
  // The wait equals the length of the slide, so the panel starts when the cook has arrived.
  mechanics().sound("dreeupsound");
  slideIn(mechanics().find(COOK), Axis::X, -485, 700);
  mechanics().after(700, [this] { funU2(); });
}

void Page1Scene::funU2() {
  mechanics().sound("dreeupsound");
  slideIn(mechanics().find(PANEL), Axis::Y, ITEM_PANEL_SHOWN_Y, 700);
  mechanics().after(700, [this] { funU3(); });
}

// Asks only for the first request; funU4 brings the later ones by stepping the bubble's frame.
void Page1Scene::funU3() { mechanics().ask(BUBBLE, "1"); }

// Any item on frame 1 can be lifted, wanted or not, as the choice is judged on release. An item is
// on frame 2 while carried and on 3 once delivered, so it cannot be lifted again; a wrong drop
// puts it back on 1.
bool Page1Scene::pressRequestItem(const rt::Event& e) {
  for (int n = 1; n <= REQUESTS; ++n) {
    auto it = clip(item(n));
    if (!it || it->currentFrame() != 1 || !mechanics().pressedOn(e, item(n))) continue;
    mechanics().sound("clicksound");
    rt::Mouse::hide();
    mechanics().setCursorFrame(n + FIRST_ITEM_FRAME - 1);
    if (auto c = mechanics().cursor()) c->setVisible(true);
    it->gotoAndStop(2);
    frame(place(n), 2);
    return true;
  }
  return false;
}

// Only the requested thing, on its own place, counts.
void Page1Scene::releaseRequestItem(int n) {
  auto bubble = clip(BUBBLE);
  // The bubble's frame is the number of the request. Without a bubble every item counts as wrong.
  const bool wanted = bubble && bubble->currentFrame() == n;
  if (wanted && mechanics().hotSpotOver(place(n))) {
    mechanics().sound("dreeupsound");
    mechanics().setCursorFrame(IDLE_CURSOR_FRAME);
    rt::Mouse::show();
    frame(place(n), 1);
    frame(item(n), 3);
    mechanics().sound("bubblesound");
    mechanics().satisfied(BUBBLE);
    CountFunR();
    mechanics().after(700, [this] { funU4(); });
    return;
  }
  mechanics().sound("wrongsound");
  mechanics().setCursorFrame(IDLE_CURSOR_FRAME);
  rt::Mouse::show();
  frame(place(n), 3);
  frame(item(n), 1);
}

void Page1Scene::CountFunR() {
  // An exact match, so the end of the requests starts once, on the eighth delivery. The count goes
  // back to zero only on the next entry.
  if (++countB != REQUESTS) return;
  mechanics().sound("panel2sound");
  frame(BUBBLE, EMPTY_BUBBLE);
  slide(mechanics().find(PANEL), Axis::Y, ITEM_PANEL_WAIT_Y, 700);
  mechanics().after(800, [this] { CountFunR1(); });
}

// The next request pops in; after the eighth the bubble stays empty.
void Page1Scene::funU4() {
  auto bubble = clip(BUBBLE);
  if (!bubble) return;
  // This also runs 700 ms after the eighth delivery. CountFunR has by then put the bubble on frame
  // 9, and the test keeps it there.
  if (bubble->currentFrame() < EMPTY_BUBBLE) bubble->gotoAndStop(bubble->currentFrame() + 1);
  popIn(bubble);
}

void Page1Scene::CountFunR1() {
  if (auto l = mechanics().find(LOADER)) l->setY(INFO_AWAY_Y);
  if (auto i = mechanics().find(INFO)) i->setY(INFO_AWAY_Y);
  slide(mechanics().find(COOK), Axis::X, -1000, 700);
  fadeOut(mechanics().find(BG), 1500);
  // The board comes in after 1200 ms, while the background's 1500 ms fade still has 300 ms to go.
  mechanics().after(1200, [this] { funB1(); });
}

// ---- preparing the fish

void Page1Scene::popInThing(const std::string& path) {
  mechanics().sound("dreeupsound");
  popIn(mechanics().find(path));
}

// Each wait is started inside the one before it, which fixes the order. The first offer comes 4 x
// 700 = 2800 ms after this step begins.
void Page1Scene::funB1() {
  mechanics().sound("dreeupsound");
  frame(THINGS, 2);
  popIn(mechanics().find(BOARD));
  mechanics().after(700, [this] {
    popInThing("thingsMc.itemMc1");
    mechanics().after(700, [this] {
      popInThing("thingsMc.itemMc3");
      mechanics().after(700, [this] {
        popInThing("thingsMc.itemMc4");
        mechanics().after(700, [this] { funB5(); });
      });
    });
  });
}

void Page1Scene::funB5() { mechanics().offer({HINT, 2, "hitMc1"}); }

void Page1Scene::funB6() { mechanics().offer({HINT, 4, "hitMc3"}); }

// A tap on the armed cut line: its bar and the line one frame on. The
// line's last frame calls the next step; a finished line takes no taps.
bool Page1Scene::tapCut(const rt::Event& e, int line) {
  auto c = clip(cutLine(line));
  // Frame 1 means that the line is not open yet. A line of 10 frames would take taps on frames 2
  // to 9.
  if (!c || c->currentFrame() <= 1 || c->currentFrame() >= c->totalFrames()) return false;
  const std::string bar = std::string(LOADER) + (line == 2 ? ".barMc1" : ".barMc");
  return mechanics().tap({.target = cutLine(line), .bar = bar, .animation = cutLine(line)}, e);
}

void Page1Scene::funB7() {
  mechanics().sound("panel2sound");
  play(std::string(FISH_PARTS) + ".extra1", 14);
  slide(mechanics().find(LOADER), Axis::Y, PANEL_AWAY_Y, 700);
  // funB8 follows when the slide above still has 600 ms left, so the bar changes frame and is sent
  // back before that slide's time is up.
  mechanics().after(100, [this] { funB8(); });
}

void Page1Scene::funB8() {
  mechanics().sound("panel2sound");
  if (auto l = clip(LOADER)) {
    l->gotoAndStop(3);
    slide(l, Axis::Y, PANEL_SHOWN_Y, 700);
  }
  frame(cutLine(2), 2);
  if (auto c = clip(cutLine(2))) {
    SceneMechanics::arm(c.get());
    c->mouseChildren = false;
  }
}

void Page1Scene::funB9() {
  mechanics().sound("panel2sound");
  play(std::string(FISH_PARTS) + ".extra2", 14);
  slide(mechanics().find(LOADER), Axis::Y, PANEL_AWAY_Y, 700);
  mechanics().after(100, [this] { funB10(); });
}

void Page1Scene::funB10() {
  mechanics().sound("panel2sound");
  if (auto l = clip(LOADER)) {
    l->gotoAndStop(2);
    slide(l, Axis::Y, PANEL_SHOWN_Y, 700);
  }
  frame(cutLine(3), 2);
  if (auto c = clip(cutLine(3))) {
    SceneMechanics::arm(c.get());
    c->mouseChildren = false;
  }
}

// After the last cut line the bar is sent away with no call to bring it back, and the knife is
// offered instead. funB13 shows the bar again.
void Page1Scene::funB11() {
  mechanics().sound("panel2sound");
  play(std::string(FISH_PARTS) + ".extra3", 14);
  slide(mechanics().find(LOADER), Axis::Y, PANEL_AWAY_Y, 700);
  mechanics().offer({HINT, 6, "hitMc4"});
}

// The knife is still in hand from the first stroke, so only a new stroke is offered, without a
// pick-up.
void Page1Scene::funB12() { mechanics().offerStroke(stroke, knifeGuide(), 3); }

// Fish frame 2 is what lets tick work. The knife is still the cursor, so the first pass can begin
// without another press.
void Page1Scene::funB13() {
  mechanics().sound("panel2sound");
  frame(BOARD, 2);
  frame(FISH, 2);  // the fish's own script hides the 35 spots
  mechanics().sound("dreeupsound");
  if (auto i = clip(INFO)) {
    i->setY(INFO_SHOWN_Y);
    i->gotoAndStop(2);
    popIn(i);
  }
  if (auto l = clip(LOADER)) {
    l->gotoAndStop(4);
    slide(l, Axis::Y, PANEL_SHOWN_Y, 700);
  }
}

// Changing the cursor is all that starts the second pass, because tick reads the tool from it.
void Page1Scene::funB14() { mechanics().setCursorFrame(BRUSH_FRAME); }

void Page1Scene::funB15() {
  mechanics().sound("panel2sound");
  for (int i = 1; i <= SCALE_SPOTS; ++i)
    if (auto s = mechanics().find(spot(i))) s->setVisible(false);
  mechanics().setCursorFrame(IDLE_CURSOR_FRAME);
  rt::Mouse::show();
  popOut(mechanics().find(INFO));
  slide(mechanics().find(LOADER), Axis::Y, PANEL_AWAY_Y, 700);
  popOut(mechanics().find("thingsMc.itemMc1"));
  // Longer than the bar's 700 ms slide, so the bar is gone before the board moves.
  mechanics().after(900, [this] { funB16(); });
}

// ---- seasoning

void Page1Scene::funB16() {
  mechanics().sound("panel2sound");
  // Parked only now, 900 ms after funB15 began to pop it out, so that it disappears where it
  // stood.
  if (auto i = mechanics().find(INFO)) i->setY(INFO_AWAY_Y);
  frame(THINGS, 3);
  auto board = mechanics().find(BOARD);
  slide(board, Axis::X, -56, 700);
  slide(board, Axis::Y, 14, 700);
  // thing1, thing3, thing2, thing4, thing5, 700 ms apart, then the first offer.
  mechanics().after(600, [this] {
    popInThing("thingsMc.thing1");
    mechanics().after(700, [this] {
      popInThing("thingsMc.thing3");
      mechanics().after(700, [this] {
        popInThing("thingsMc.thing2");
        mechanics().after(700, [this] {
          popInThing("thingsMc.thing4");
          mechanics().after(700, [this] {
            popInThing("thingsMc.thing5");
            // The first offer comes 600 + 5 x 700 = 4100 ms after funB16 starts, when all five
            // things have been brought in.
            mechanics().after(700, [this] { funB22(); });
          });
        });
      });
    });
  });
}

// The timer in funB16 calls this first offer; the next four are called by name. The hotspots run
// 5, 7, 6, 8, 9, matching the rows of SEASONINGS and not plain counting.
void Page1Scene::funB22() { mechanics().offer({HINT, 7, "hitMc5"}); }
void Page1Scene::funB23() { mechanics().offer({HINT, 9, "hitMc7"}); }
void Page1Scene::funB24() { mechanics().offer({HINT, 8, "hitMc6"}); }
void Page1Scene::funB25() { mechanics().offer({HINT, 10, "hitMc8"}); }
void Page1Scene::funB26() { mechanics().offer({HINT, 11, "hitMc9"}); }

void Page1Scene::funB27() {
  mechanics().sound("dreeupsound");
  if (auto i = clip(INFO)) {
    // The panel was parked at -500, so it must be set to its shown height before it pops in.
    i->setY(INFO_SHOWN_Y);
    i->gotoAndStop(3);
    popIn(i);
  }
}

void Page1Scene::funB28() {
  frame(BOARD, 2);
  frame(FISH, 3);
  // The jump comes first because the shade is a child of this animation and is looked up by path
  // afterwards.
  if (auto a1 = clip(SEASONING)) a1->gotoAndStop("end");
  play(std::string(SEASONING) + ".shade", 2);
}

void Page1Scene::funB29() {
  mechanics().sound("dreeupsound");
  if (auto i = mechanics().find(INFO)) {
    i->setY(INFO_AWAY_Y);
    popOut(i);
  }
  frame(THINGS, 4);
  auto board = mechanics().find(BOARD);
  // Moves the board aside for the grill. Dropping the fish on the grill later slides the board on
  // to x -1200 at this same height.
  slide(board, Axis::X, -365, 700);
  slide(board, Axis::Y, -49, 700);
  mechanics().after(700, [this] { funB30(); });
}

void Page1Scene::funB30() {
  popInThing(GRILL);
  mechanics().after(600, [this] { funB31(); });
}

void Page1Scene::funB31() { mechanics().offer({HINT, 13, "hitMc10"}); }

// ---- grilling and done

void Page1Scene::grillOn() {
  mechanics().sound("clicksound");
  mechanics().sound("grillsound");
  frame(HINT, 1);
  frame(GRILL, 2);
  frame(GRILL_SWITCH, 2);
  mechanics().after(600, [this] { funB32(); });
}

void Page1Scene::funB32() { mechanics().offer({HINT, 14, "hitMc11"}); }

void Page1Scene::funB33() {
  mechanics().sound("dreeupsound");
  if (auto i = mechanics().find(INFO)) {
    i->setY(INFO_AWAY_Y);
    popOut(i);
  }
  mechanics().after(500, [this] { funB34(); });
}

void Page1Scene::funB34() {
  popInThing(PLATE);
  mechanics().after(600, [this] { funB35(); });
}

void Page1Scene::funB35() { mechanics().offer({HINT, 16, "hitMc13"}); }

void Page1Scene::funB36() { mechanics().offer({HINT, 18, "hitMc15"}); }

// Undoes grillOn: the sound stops, and the grill and its switch go back to frame 1.
void Page1Scene::grillOff() {
  mechanics().sound("clicksound");
  mechanics().stopChannel("grillsoundChannel");
  frame(HINT, 1);
  frame(GRILL, 1);
  frame(GRILL_SWITCH, 1);
  mechanics().after(600, [this] { funB37(); });
}

void Page1Scene::funB37() {
  mechanics().celebrate();
  slide(mechanics().find(GRILL), Axis::X, 1000, 700);
  slide(mechanics().find(WELL), Axis::X, 938, 1400);
  // The press listener stays, because the next button on the panel now sliding in is handled in
  // press.
  mechanics().removeListeners(LISTEN_RELEASE | LISTEN_MOVE | LISTEN_TICK);
}

OVRILLA_REGISTER_SCENE(Page1Scene);

}  // namespace ovrilla
