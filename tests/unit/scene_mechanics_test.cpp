// The scene mechanics played through the stage on the playground scenes
// (tests/scene): pick-up, drop and snap-back, drops with two targets, the
// cursor rule, strokes on the stage, the exits and the visit guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../scene/Playground.h"
#include "runtime/anim/Tween.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/art/Contract.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Mouse.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"

namespace {

using namespace rt;
using ovrilla::SceneMechanics;
using playground::PlayRoot;

const std::string kArt = std::string(OVRILLA_SOURCE_DIR) + "/tests/scene";

// Read once and shared as const, so each test gets a new factory set-up without reading the file
// again.
std::shared_ptr<const art::Library> library() {
  static auto lib = std::make_shared<const art::Library>(art::readLibrary(kArt + "/library.sym"));
  return lib;
}

// Builds the playground root anew for each test and cleans up the process-wide objects it uses.
struct ScenePlayground : ::testing::Test {
  // Time moves only when wait() advances the virtual clock, so the delays in these tests cost no
  // real time.
  Loop loop{true};
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<PlayRoot> root;

  void SetUp() override {
    auto& factory = SymbolFactory::instance();
    // The factory is shared by the process. It is emptied first, then given its makers, library
    // and classes, all before createClip builds the root from them.
    factory.reset();
    installLeafMakers(factory);
    factory.setLibrary(library());
    playground::registerClasses();
    root = std::dynamic_pointer_cast<PlayRoot>(factory.createClip("PlayRoot"));
    ASSERT_TRUE(root);
    root->audible = false;
    stage->addChild(root);
  }
  // Tweens, the action handler and the factory outlive the fixture, so whatever a test leaves in
  // them is cleared before the next one starts.
  void TearDown() override {
    Tweener::instance().clear();
    MovieClip::setActionHandler({});
    stage->removeChildren();
    SymbolFactory::instance().reset();
  }

  SceneMechanics& m() { return root->mechanics(); }
  std::shared_ptr<MovieClip> clip(const std::string& path) { return m().clip(path); }
  // A missing clip gives -1, which makes the comparison fail instead of the test crashing on a
  // null pointer.
  int frameOf(const std::string& path) {
    auto c = clip(path);
    return c ? c->currentFrame() : -1;
  }
  // The middle of the object's bounds, used as a point for the pointer calls. A missing object is
  // reported as a failure and gives a default point, so the test runs on.
  Point centre(const std::string& path) {
    auto o = m().find(path);
    EXPECT_TRUE(o) << path;
    if (!o) return {};
    Rect r = o->getBounds(nullptr);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  // Advances in frames of about 33.3 ms, so that a timer which starts another timer or a tween is
  // followed up in the next frames, as in play. The time is rounded up to whole frames: wait(50)
  // runs two of them, about 66.7 ms.
  void wait(double ms) {
    const double frame = 1000.0 / 30;
    for (double t = 0; t < ms; t += frame) {
      loop.virtualClock()->advance(frame);
      loop.runPending();
      Tweener::instance().update(loop.nowMs());
    }
  }
  void press(Point p) {
    stage->pointerDownAt(p);
    stage->pointerUpAt(p);
  }
  // The moves are evenly spaced and the last one lands exactly on the end point. The caller has
  // worked out both points before the press, so it does no harm if the pick-up hides the thing or
  // replaces the hot spot.
  void drag(Point from, Point to, int moves = 8) {
    stage->pointerDownAt(from);
    for (int i = 1; i <= moves; ++i)
      stage->pointerMoveTo({from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
    stage->pointerUpAt(to);
  }
  // Compares the whole recorded string, arguments included, as in "stopChannel watersoundChannel".
  bool called(const std::string& fn) const {
    return std::find(root->calls.begin(), root->calls.end(), fn) != root->calls.end();
  }
  std::string lastCall() const { return root->calls.empty() ? "" : root->calls.back(); }

  // The first scene from the menu, until the apple's hint is offered.
  void enterPlay1() {
    // Going by way of the menu makes this a new entry even if the root already stands on the
    // scene, which lets tests call it once per case.
    root->gotoAndStop("menupage1");
    root->gotoAndStop(playground::kPlay1);
    wait(1800);
    // A failed ASSERT in a helper leaves the helper alone, not the test that called it.
    ASSERT_EQ(frameOf("arrMc"), 2);
  }
  void deliverApple() {
    drag(centre("arrMc.hitP1"), centre("basketMc"));
    ASSERT_EQ(frameOf("basketMc"), 2);
  }
  // Both pegs set: the first stroke is offered.
  void playToStroke() {
    enterPlay1();
    deliverApple();
    // Gives the item panel time to come up; its items are dragged from the places they have then.
    wait(1600);
    drag(centre("panMc.item1"), centre("holesMc.hole1"));
    drag(centre("panMc.item2"), centre("holesMc.hole2"));
    wait(600);
    ASSERT_EQ(m().cursorFrame(), ovrilla::STROKE_CURSOR_FRAME);
    ASSERT_EQ(frameOf("dragarr"), 2);
  }
};

TEST_F(ScenePlayground, ArtKeepsItsContract) {
  // The first call gives a reader and the second reads the file with it. A file that cannot be
  // read ends the test before the contract is used.
  auto contract = art::fileSystemReader()(kArt + "/contract.txt");
  ASSERT_TRUE(contract);
  auto failures = art::checkContract(*library(), *contract, "contract.txt");
  EXPECT_TRUE(failures.empty()) << art::joinLines(failures);
}

TEST_F(ScenePlayground, EntryPutsTheSceneInItsWaitingState) {
  enterPlay1();
  EXPECT_FALSE(root->isPlaying());
  EXPECT_EQ(frameOf("dragMc"), 1);
  EXPECT_TRUE(m().cursor()->visible());
  // The stage itself drags the cursor, which is why a plain pointer move further down is enough to
  // change its position.
  EXPECT_EQ(stage->dragging(), m().cursor().get());
  EXPECT_EQ(m().find("panMc")->y(), ovrilla::ITEM_PANEL_WAIT_Y);
  EXPECT_EQ(m().find("loadMc")->y(), -300);
  EXPECT_EQ(clip("girlMc.drMc")->currentFrameLabel(), "apple");
  EXPECT_TRUE(SceneMechanics::armed(m().find("arrMc.hitP1").get()));
  for (const char* type : {events::MOUSE_DOWN, events::MOUSE_UP, events::MOUSE_MOVE})
    EXPECT_TRUE(stage->hasEventListener(type)) << type;
  // The cursor follows the pointer and never takes a press.
  stage->pointerMoveTo({500, 500});
  EXPECT_EQ(m().cursor()->x(), 500);
  EXPECT_NE(stage->targetAt({500, 500}), m().cursor().get());
}

TEST_F(ScenePlayground, PressOnAnUnarmedHotspotIsIgnored) {
  enterPlay1();
  // The hot spot was armed on entry, so taking that away is the one difference from a normal
  // pick-up.
  SceneMechanics::arm(m().find("arrMc.hitP1").get(), false);
  stage->pointerDownAt(centre("arrMc.hitP1"));
  EXPECT_EQ(m().cursorFrame(), 1);
  EXPECT_TRUE(m().find("appleMc")->visible());
  EXPECT_FALSE(called("clicksound"));
}

TEST_F(ScenePlayground, PickUpCarriesTheThing) {
  enterPlay1();
  // There is no release, so the checks see the state while the thing is being carried.
  stage->pointerDownAt(centre("arrMc.hitP1"));
  EXPECT_EQ(m().cursorFrame(), 2);
  EXPECT_TRUE(Mouse::hidden());
  EXPECT_FALSE(m().find("appleMc")->visible());
  EXPECT_EQ(frameOf("arrMc"), 3);  // pointing at the basket
  EXPECT_EQ(lastCall(), "clicksound");
}

TEST_F(ScenePlayground, SnapBackRestoresTheSourceAndRearmsTheHintEveryTime) {
  enterPlay1();
  // Repeated because each snap-back has to leave everything ready for the next attempt: source,
  // hint, cursor and the arming of a new hot spot. The delivery after the loop shows that the
  // scene can still go on.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Holding this pointer keeps the old hot spot alive, so a new one cannot be given the same
    // address and the comparison below is meaningful.
    auto before = m().find("arrMc.hitP1");
    root->calls.clear();
    drag(centre("arrMc.hitP1"), {640, 560});
    EXPECT_TRUE(called("wrongsound")) << attempt;
    EXPECT_EQ(m().cursorFrame(), 1) << attempt;
    EXPECT_FALSE(Mouse::hidden()) << attempt;
    EXPECT_TRUE(m().find("appleMc")->visible()) << attempt;
    EXPECT_EQ(frameOf("arrMc"), 2) << attempt;
    auto after = m().find("arrMc.hitP1");
    ASSERT_TRUE(after);
    EXPECT_NE(after, before) << "the hotspot came back with its frame as a new instance";
    EXPECT_TRUE(SceneMechanics::armed(after.get())) << attempt;
  }
  deliverApple();
}

TEST_F(ScenePlayground, DropCountsOnlyOnItsTargetWhileTheBubbleAsks) {
  struct Case {
    const char* name;
    const char* bubble;  // what the bubble shows at the drop
    bool onBasket;
    bool placed;
  };
  for (const Case& c : {Case{"on the basket while asked", "apple", true, true},
                        Case{"on the basket while the bubble asks for another thing", "peg", true, false},
                        Case{"beside the basket", "apple", false, false}}) {
    enterPlay1();
    // The bubble is set by hand before the drag. In the second case it asks for "peg", so the
    // apple goes back although it is released right on the basket.
    clip("girlMc.drMc")->gotoAndStop(c.bubble);
    Point basket = centre("basketMc");
    root->calls.clear();
    drag(centre("arrMc.hitP1"), c.onBasket ? basket : Point{basket.x - 260, basket.y});
    EXPECT_EQ(frameOf("basketMc"), c.placed ? 2 : 1) << c.name;
    EXPECT_EQ(m().find("appleMc")->visible(), !c.placed) << c.name;
    EXPECT_EQ(frameOf("arrMc"), c.placed ? 1 : 2) << c.name;
    EXPECT_EQ(called("rollsound"), c.placed) << c.name;
    EXPECT_EQ(called("wrongsound"), !c.placed) << c.name;
    EXPECT_EQ(m().cursorFrame(), 1) << c.name;
    EXPECT_FALSE(Mouse::hidden()) << c.name;
  }
}

TEST_F(ScenePlayground, DropWithTwoTargetsTakesTheFirstFreeOneThatOverlaps) {
  enterPlay1();
  deliverApple();
  wait(1600);
  ASSERT_EQ(m().find("panMc")->y(), ovrilla::ITEM_PANEL_SHOWN_Y);
  // Both holes on one spot: the order decides.
  auto hole1 = m().find("holesMc.hole1"), hole2 = m().find("holesMc.hole2");
  // With both holes in one place each drop overlaps both. The first peg takes hole1; the second
  // finds hole1 on frame 2 and goes to hole2, which brings pegsPlaced to 2.
  hole2->setX(hole1->x());
  drag(centre("panMc.item1"), centre("holesMc.hole1"));
  EXPECT_EQ(frameOf("holesMc.hole1"), 2);
  EXPECT_EQ(frameOf("holesMc.hole2"), 1);
  EXPECT_EQ(frameOf("panMc.item1"), 2);
  drag(centre("panMc.item2"), centre("holesMc.hole2"));  // over both again; the first is taken
  EXPECT_EQ(frameOf("holesMc.hole2"), 2);
  EXPECT_EQ(root->getProperty("pegsPlaced").toInt(), 2);
  wait(600);
  EXPECT_EQ(m().cursorFrame(), ovrilla::STROKE_CURSOR_FRAME);
}

TEST_F(ScenePlayground, DropOnATakenTargetSnapsBack) {
  enterPlay1();
  deliverApple();
  wait(1600);
  drag(centre("panMc.item1"), centre("holesMc.hole2"));
  ASSERT_EQ(frameOf("holesMc.hole2"), 2);
  root->calls.clear();
  // The holes are in their own places here, so the free hole1 is not under the release and the peg
  // has nowhere to go. The count stays at 1.
  drag(centre("panMc.item2"), centre("holesMc.hole2"));
  EXPECT_TRUE(called("wrongsound"));
  EXPECT_EQ(frameOf("panMc.item2"), 1);
  EXPECT_EQ(frameOf("holesMc.hole1"), 1);
  EXPECT_EQ(root->getProperty("pegsPlaced").toInt(), 1);
  // A used item is not taken again.
  stage->pointerDownAt(centre("panMc.item1"));
  EXPECT_EQ(m().cursorFrame(), 1);
  stage->pointerUpAt(centre("panMc.item1"));
}

TEST_F(ScenePlayground, CursorGivesWayOverEachButton) {
  for (const char* button : {"menuBtn", "snd_mc", "snd_mc1", "moregames", "loadMc.hintMc"}) {
    // Entering again for each button brings back the visible cursor, which the end of the previous
    // round left hidden.
    enterPlay1();
    stage->pointerDownAt(centre("arrMc.hitP1"));
    ASSERT_EQ(m().cursorFrame(), 2) << button;
    // With a load the change works both ways: over the button the cursor hides and the system
    // pointer shows, and off it the two swap back.
    stage->pointerMoveTo(centre(button));
    EXPECT_FALSE(m().cursor()->visible()) << button;
    EXPECT_FALSE(Mouse::hidden()) << button;
    stage->pointerMoveTo({640, 520});
    EXPECT_TRUE(m().cursor()->visible()) << button;
    EXPECT_TRUE(Mouse::hidden()) << button;
    stage->pointerUpAt({640, 520});  // a snap-back
    // With the idle cursor the rule only ever hides it.
    stage->pointerMoveTo(centre(button));
    EXPECT_FALSE(m().cursor()->visible()) << button;
    stage->pointerMoveTo({640, 520});
    EXPECT_FALSE(m().cursor()->visible()) << button;
    EXPECT_FALSE(Mouse::hidden()) << button;
  }
}

TEST_F(ScenePlayground, StrokesOnTheStage) {
  struct Case {
    const char* name;
    // Moves the press and the points on the way, but not the end: the line still finishes on the
    // last marker. The second case thus fails for its start alone.
    Point startOffset;   // from the start marker's centre
    bool releaseEarly;   // let go on the way
    bool completes;
  };
  for (const Case& c : {Case{"from the start marker to the end", {0, 0}, false, true},
                        Case{"begun beside the start marker", {-130, 0}, false, false},
                        Case{"released before the end", {0, 0}, true, false}}) {
    playToStroke();
    root->calls.clear();
    Point start = centre("dragarr.arrowhit1"), end = centre("dragarr.arrowhit4");
    start = {start.x + c.startOffset.x, start.y + c.startOffset.y};
    stage->pointerDownAt(start);
    const int moves = 20;
    for (int i = 1; i <= moves; ++i) {
      Point p{start.x + (end.x - start.x) * i / moves, start.y + (end.y - start.y) * i / moves};
      stage->pointerMoveTo(p);
      // On move 18 of 20, nine tenths of the way, the button is let go and pressed again on the
      // spot. Reaching the end afterwards must not count, because the stroke was broken.
      if (c.releaseEarly && i == moves - 2) {
        stage->pointerUpAt(p);
        stage->pointerDownAt(p);
      }
    }
    stage->pointerMoveTo(end);
    stage->pointerUpAt(end);
    EXPECT_EQ(frameOf("dragarr"), c.completes ? 1 : 2) << c.name;
    EXPECT_EQ(m().cursorFrame(), c.completes ? 1 : ovrilla::STROKE_CURSOR_FRAME) << c.name;
    EXPECT_EQ(called("rollsound"), c.completes) << c.name;
    // The other cases end here, still on the first stroke with its cursor and arrow. A completed
    // one clears both and brings the second stroke after a pause.
    if (!c.completes) continue;
    wait(400);  // the second stroke is offered
    EXPECT_EQ(frameOf("dragarr"), 3) << c.name;
    EXPECT_EQ(m().cursorFrame(), ovrilla::STROKE_CURSOR_FRAME) << c.name;
  }
}

TEST_F(ScenePlayground, MenuExitMidChainLeavesNoStaleStepOrHandler) {
  enterPlay1();
  deliverApple();  // the peg request is due in 500 ms
  root->calls.clear();
  press(centre("menuBtn"));
  EXPECT_EQ(root->currentLabel(), "menupage1");
  for (const char* type : {events::MOUSE_DOWN, events::MOUSE_UP, events::MOUSE_MOVE})
    EXPECT_FALSE(stage->hasEventListener(type)) << type;
  // Hover feedback as the pointer comes over the button, then the exit.
  EXPECT_EQ(root->calls, (std::vector<std::string>{"itemOverFun", "clicksound", "stopChannel watersoundChannel",
                                                   "stopChannel timesoundChannel", "bg1soundChannel"}));

  press(centre("goBtn2"));
  ASSERT_EQ(root->currentLabel(), "play2");
  EXPECT_FALSE(stage->hasEventListener(events::MOUSE_UP)) << "the first scene's release handler is gone";
  // Returning to play1 before the 500 ms are over puts the root on the label under which the old
  // step was set. The label alone therefore cannot tell the two visits apart.
  press(centre("menuBtn"));
  press(centre("goBtn1"));
  ASSERT_EQ(root->currentLabel(), "play1");

  // Back on the same label before the old step came due: it does nothing.
  wait(600);
  EXPECT_EQ(m().find("panMc")->y(), ovrilla::ITEM_PANEL_WAIT_Y);
  EXPECT_EQ(clip("girlMc.drMc")->currentFrameLabel(), "end");
  // Together with the 600 ms before, this makes the 1800 ms that enterPlay1 waits, so the new
  // visit must have reached its own first request, undisturbed by the old one.
  wait(1200);
  EXPECT_EQ(clip("girlMc.drMc")->currentFrameLabel(), "apple");
  EXPECT_EQ(frameOf("arrMc"), 2);
  EXPECT_EQ(m().find("panMc")->y(), ovrilla::ITEM_PANEL_WAIT_Y);
}

TEST_F(ScenePlayground, ArtCallbacksActOnlyInTheirVisit) {
  struct Case {
    const char* name;
    bool callerFromEarlierVisit;
    bool closes;
  };
  for (const Case& c : {Case{"the pump of this visit", false, true},
                        Case{"a pump left from the earlier visit", true, false}}) {
    enterPlay1();
    // The pointer keeps the first visit's pump alive after the scene has been entered again, so
    // that it can still be passed as the caller.
    auto oldPump = m().find("pumpMc");
    enterPlay1();
    auto caller = c.callerFromEarlierVisit ? oldPump : m().find("pumpMc");
    ASSERT_NE(caller, nullptr);
    // The callback gets the calling clip as its argument. The pan moves to 640 for the pump of
    // this visit and stays at 1700 for the earlier one.
    root->call("tapDone", {Value(std::static_pointer_cast<Object>(caller))});
    wait(2500);
    EXPECT_EQ(m().find("wellPan")->x(), c.closes ? 640 : 1700) << c.name;
  }
  // Off the scene's label nothing answers at all.
  root->gotoAndStop("menupage1");
  root->calls.clear();
  root->call("tapDone");
  wait(2500);
  EXPECT_TRUE(root->calls.empty());
}

TEST_F(ScenePlayground, SceneEnteredWithALoadedCursorStartsIdle) {
  enterPlay1();
  // Pressed and not released, so the cursor still carries the load when the scene is left.
  stage->pointerDownAt(centre("arrMc.hitP1"));
  ASSERT_EQ(m().cursorFrame(), 2);
  m().menuExit();
  EXPECT_EQ(m().cursorFrame(), 2) << "the menu exit leaves the load";
  root->calls.clear();
  root->gotoAndStop(playground::kPlay2);
  EXPECT_EQ(m().cursorFrame(), 1);
  EXPECT_TRUE(called("stopChannel watersoundChannel"));
  EXPECT_FALSE(Mouse::hidden());
  stage->pointerUpAt({640, 400});  // the first scene's release is gone: nothing happens
  EXPECT_FALSE(called("wrongsound"));
}

TEST_F(ScenePlayground, NextButtonLeadsOnOnce) {
  root->gotoAndStop(playground::kPlay2);
  wait(2500);
  auto next = m().find("nextBtn2");
  ASSERT_TRUE(next->visible());
  Point at = centre("nextBtn2");
  // The press alone leads on: label, listener and sound are checked before the button is released.
  stage->pointerDownAt(at);
  EXPECT_EQ(root->currentLabel(), "menupage1");
  EXPECT_FALSE(stage->hasEventListener(events::MOUSE_DOWN));
  EXPECT_EQ(lastCall(), "clicksound");
  stage->pointerUpAt(at);
}

}  // namespace

TEST_F(ScenePlayground, TheLeaveHookRunsOnceWhicheverWayTheVisitEnds) {
  struct Case {
    const char* name;
    std::function<void(SceneMechanics&)> end;
  };
  const Case cases[] = {
      {"the menu", [](SceneMechanics& m) { m.menuExit(); }},
      {"the scene's own way out", [](SceneMechanics& m) { m.leaveTo("menupage1"); }},
      {"another visit begun", [](SceneMechanics& m) { m.enter({.label = playground::kPlay1}); }},
  };
  for (const Case& c : cases) {
    enterPlay1();
    int left = 0;
    // This replaces the visit that enterPlay1 began with one on the same label that has a hook.
    // The count is still 0 right after, so entering does not run the new visit's own hook.
    m().enter({.label = playground::kPlay1, .leave = [&] { ++left; }});
    EXPECT_EQ(left, 0) << c.name;
    c.end(m());
    EXPECT_EQ(left, 1) << c.name;
    // After the third case this ends the visit that was just begun, which has no hook, so the
    // count stays at 1 there too.
    m().menuExit();  // nothing more to end
    EXPECT_EQ(left, 1) << c.name;
  }
}

TEST_F(ScenePlayground, HoverFeedbackCanBeTakenAway) {
  enterPlay1();
  // The pointer first goes to the corner, so that the second move really comes onto the button.
  // The count, rather than a yes or no, is what would show feedback added twice.
  auto rollOver = [&] {
    root->calls.clear();
    stage->pointerMoveTo({0, 0});
    stage->pointerMoveTo(centre("menuBtn"));
    return std::count(root->calls.begin(), root->calls.end(), "itemOverFun");
  };
  EXPECT_EQ(rollOver(), 1);
  m().unhover("menuBtn");
  EXPECT_EQ(rollOver(), 0);
  m().hover("menuBtn");
  m().hover("menuBtn");  // once is enough
  EXPECT_EQ(rollOver(), 1);
}
