// Visits of a scene on a bare root made in code: timed steps and listeners
// belong to the visit that made them, and the exits remove what they should.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "scenes/mechanics/SceneMechanics.h"

namespace {

using namespace rt;
using ovrilla::SceneMechanics;

// Runs SceneMechanics on a root with three labels and a loop whose clock moves only when a test
// moves it. The counters `ticks` and `presses` add up over all visits of one test and are not
// cleared by a new visit, so a handler left over from an earlier visit would show as one count too
// many.
struct SceneVisits : ::testing::Test {
  Loop loop{true};
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<MovieClip> root = std::make_shared<MovieClip>(3);
  std::unique_ptr<SceneMechanics> m;
  int ticks = 0, presses = 0;

  void SetUp() override {
    root->addLabel("menupage1", 1);
    root->addLabel("sceneA", 2);
    root->addLabel("sceneB", 3);
    stage->addChild(root);
    m = std::make_unique<SceneMechanics>(*root);
  }
  void TearDown() override { m.reset(); }

  // Moves the clock in steps of a thirtieth of a second and runs what has come due after each one,
  // so the wait can overshoot `ms` by up to one step. It sends no ENTER_FRAME itself; tests that
  // need ticks broadcast it.
  void wait(double ms) {
    const double end = loop.nowMs() + ms;
    while (loop.nowMs() < end) {
      loop.virtualClock()->advance(1000.0 / 30);
      loop.runPending();
    }
  }
  void enter(const std::string& label) {
    // The label has to show before the visit starts, because the listeners react only while the
    // root shows their label.
    root->gotoAndStop(label);
    m->enter({.label = label,
              .listeners = {.press = [this](MouseEvent&) { ++presses; },
                            .release = [](MouseEvent&) {},
                            .move = [](MouseEvent&) {},
                            .tick = [this] { ++ticks; }}});
  }
};

// A timed step belongs to one visit, not to a label: leaving sceneA and coming back, or entering
// it again in place, drops the step although sceneA is showing when it comes due.
TEST_F(SceneVisits, TimedStepsActOnlyInTheVisitThatScheduledThem) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    bool runs;
  };
  const Case cases[] = {
      {"the scene goes on", [] {}, true},
      {"the root shows another label", [this] { root->gotoAndStop("sceneB"); }, false},
      {"the menu exit", [this] { m->menuExit(); }, false},
      {"left and came back to the same label", [this] { enter("sceneB"), enter("sceneA"); }, false},
      {"entered again without leaving", [this] { enter("sceneA"); }, false},
      {"the scene's own exit", [this] { m->leaveTo("sceneB"); }, false},
  };
  for (const Case& c : cases) {
    enter("sceneA");
    int timed = 0, bound = 0;
    // The step is due at 500 ms and the wait below covers 600, so a count of 0 means the step was
    // dropped and not merely late.
    m->after(500, [&] { ++timed; });
    // A bound callback has no time of its own. It is called by hand after the wait, and the
    // wrapper has to notice that its visit is over and do nothing.
    auto callback = m->bound([&] { ++bound; });
    c.meanwhile();
    wait(600);
    callback();
    EXPECT_EQ(timed, c.runs ? 1 : 0) << c.name;
    EXPECT_EQ(bound, c.runs ? 1 : 0) << c.name;
  }
}

TEST_F(SceneVisits, ExitsRemoveTheirListeners) {
  enter("sceneA");
  // The broadcast stands in for a frame and reaches the tick listener through the stage.
  stage->broadcast(events::ENTER_FRAME);
  EXPECT_EQ(ticks, 1);

  // The closing step keeps the press listener for the next button.
  m->removeListeners(ovrilla::LISTEN_RELEASE | ovrilla::LISTEN_MOVE | ovrilla::LISTEN_TICK);
  stage->broadcast(events::ENTER_FRAME);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(stage->hasEventListener(events::MOUSE_UP));
  EXPECT_FALSE(stage->hasEventListener(events::MOUSE_MOVE));
  stage->pointerDownAt({10, 10});
  stage->pointerUpAt({10, 10});
  EXPECT_EQ(presses, 1);

  // A new scene takes over; the old press listener does not come along.
  enter("sceneB");
  stage->pointerDownAt({10, 10});
  stage->pointerUpAt({10, 10});
  // One press from sceneA and one from sceneB make 2; had both handlers reacted to the second
  // press, the count would be 3.
  EXPECT_EQ(presses, 2) << "the old press handler does not react";

  m->menuExit();
  EXPECT_EQ(root->currentLabel(), "menupage1");
  // The menu exit takes away all four listener types, including the press listener that the
  // closing step had kept.
  for (const char* type : {events::MOUSE_DOWN, events::MOUSE_UP, events::MOUSE_MOVE, events::ENTER_FRAME})
    EXPECT_FALSE(stage->hasEventListener(type)) << type;
}

// No exit of the mechanics has run here, so the handlers are kept quiet by the label that shows,
// not by having been removed.
TEST_F(SceneVisits, ListenersStayQuietOffTheirLabel) {
  enter("sceneA");
  root->gotoAndStop("sceneB");  // left by something other than the mechanics
  stage->pointerDownAt({10, 10});
  stage->broadcast(events::ENTER_FRAME);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(ticks, 0);
}

TEST_F(SceneVisits, ABareRootStillPlays) {
  // No cursor, no wipe, no sound functions, no shared fields: each is
  // skipped, and a next button's unknown field is logged.
  std::vector<std::string> lines;
  int sink = addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  auto next = std::make_shared<MovieClip>(1);
  next->name = "nextBtn";
  root->addChild(next);
  enter("sceneA");
  SceneMechanics::arm(next.get());
  m->pickUp({.frame = 2});
  // A drop that finds none of its targets returns -1, even with no cursor to carry the picked-up
  // frame.
  EXPECT_EQ(m->drop({.targets = {"nowhere"}}), -1);
  MouseEvent press(events::MOUSE_DOWN, true, 0, 0);
  // Dispatching first gives the event its target, which is how `pressNext` can tell that the press
  // was on nextBtn.
  next->dispatchEvent(press);
  // The unknown field does not stop the exit: the press is accepted and the root still goes to
  // sceneB.
  EXPECT_TRUE(m->pressNext({.button = "nextBtn", .label = "sceneB", .fields = {{"levelNum", 1}}}, press));
  // The sink writes into the local `lines`, so it must be removed before that vector goes out of
  // scope.
  removeLogSink(sink);
  EXPECT_EQ(root->currentLabel(), "sceneB");
  bool logged = false;
  for (const auto& l : lines) logged = logged || l.find("no field levelNum") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace

namespace {

TEST_F(SceneVisits, RepeatedTapsCountOnlyOnTheOfferedTarget) {
  struct Case {
    const char* name;
    bool armed;
    int targetShows;  // the tap target's frame
    int targetFrame;  // what the step asks of it (0: armed)
    bool onTarget;
    bool counts;
  };
  // With `targetFrame` 0 the armed flag decides. With any other value only the frame does: the
  // unarmed clip on frame 2 counts, while the armed one on frame 1 does not.
  for (const Case& c : {Case{"an armed hotspot", true, 1, 0, true, true},
                        Case{"an unarmed hotspot", false, 1, 0, true, false},
                        Case{"a clip on its tap frame", false, 2, 2, true, true},
                        Case{"a clip on another frame", true, 1, 2, true, false},
                        Case{"a press beside the target", true, 1, 0, false, false}}) {
    // Each case builds its clips anew, so the bar and the animation start on frame 1 again.
    root->removeChildren();
    auto target = std::make_shared<MovieClip>(2), bar = std::make_shared<MovieClip>(4),
         anim = std::make_shared<MovieClip>(4), other = std::make_shared<MovieClip>(1);
    target->name = "tapMc";
    bar->name = "barMc";
    anim->name = "ballMc";
    other->name = "otherMc";
    for (auto& k : {target, bar, anim, other}) root->addChild(k);
    enter("sceneA");
    SceneMechanics::arm(target.get(), c.armed);
    target->gotoAndStop(c.targetShows);
    MouseEvent press(events::MOUSE_DOWN, true, 0, 0);
    (c.onTarget ? target : other)->dispatchEvent(press);
    const ovrilla::TapStep step{.target = "tapMc", .targetFrame = c.targetFrame, .bar = "barMc", .animation = "ballMc"};
    EXPECT_EQ(m->tap(step, press), c.counts) << c.name;
    // A tap that counts moves the bar and the animation on by one frame, from 1 to 2; a refused
    // tap leaves both where they were.
    EXPECT_EQ(bar->currentFrame(), c.counts ? 2 : 1) << c.name;
    EXPECT_EQ(anim->currentFrame(), c.counts ? 2 : 1) << c.name;
  }
}

}  // namespace
