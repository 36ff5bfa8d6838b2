// Drop outcomes on a bare root made in code: a success, a success that keeps
// the load, a snap-back, and a miss that changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Loop.h"
#include "runtime/display/Mouse.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "scenes/mechanics/SceneMechanics.h"

namespace {

using namespace rt;
using ovrilla::SceneMechanics;

// The square is drawn at x, y in the shape's own coordinates, while the shape's position is left
// alone. The target therefore covers 400 to 500 both ways, and the hot spot reaches 5 to each side
// of the cursor's origin.
std::shared_ptr<Shape> box(const std::string& name, double x, double y, double size) {
  auto s = std::make_shared<Shape>();
  s->name = name;
  s->graphics().beginFill(0xffffff);
  s->graphics().drawRect(x, y, size, size);
  return s;
}

// Every clip has just enough frames for the cases: the source has 1 for present and 2 for taken,
// the hint has 1 for none, 2 for the offer and 3 for the target, and the cursor reaches past its
// load on frame 25.
struct SceneDrop : ::testing::Test {
  Loop loop{true};
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<MovieClip> root = std::make_shared<MovieClip>(2);
  std::shared_ptr<MovieClip> cursor = std::make_shared<MovieClip>(30);
  std::shared_ptr<MovieClip> hint = std::make_shared<MovieClip>(3);
  std::shared_ptr<MovieClip> source = std::make_shared<MovieClip>(2);
  std::unique_ptr<SceneMechanics> m;
  std::vector<std::string> sounds;

  void SetUp() override {
    root->addLabel("menupage1", 1);
    root->addLabel("scene", 2);
    cursor->name = ovrilla::CURSOR_NAME;
    cursor->addChild(box(ovrilla::HOT_SPOT_NAME, -5, -5, 10));
    hint->name = "hintMc";
    source->name = "thingMc";
    root->addChild(box("targetMc", 400, 400, 100));
    // The cursor is added last and so lies above the hint and the source.
    for (auto& c : {hint, source, cursor}) root->addChild(c);
    // The sound methods are replaced by ones that note their name. Capturing fn by value is
    // enough, as it points to a string literal that outlives the loop.
    for (const char* fn : {"rollsound", "wrongsound", "clicksound"})
      root->defineMethod(fn, [this, fn](const Args&) {
        sounds.push_back(fn);
        return Value();
      });
    stage->addChild(root);
    // Built once the children and methods are in place. The root then goes to the label that is
    // passed to enter().
    m = std::make_unique<SceneMechanics>(*root);
    root->gotoAndStop("scene");
    m->enter({.label = "scene"});
  }
  // Members are destroyed in reverse order, so the sounds list would go before the mechanics.
  // Ending the mechanics here keeps the list alive until they are gone.
  void TearDown() override { m.reset(); }

  bool played(const std::string& fn) const { return std::find(sounds.begin(), sounds.end(), fn) != sounds.end(); }
};

TEST_F(SceneDrop, Outcomes) {
  struct Case {
    const char* name;
    Point at;  // where the hot spot is at the release
    bool keepLoad, snapBackOnMiss;
    int taken;           // target index, -1 for none
    int cursorAfter;     // the cursor's frame after the release
    bool pointerHidden;  // the system pointer after the release
    // For the source, 2 means that the thing stays taken and 1 that restore has run.
    int sourceAfter, hintAfter;
    const char* sound;   // "" for none
  };
  // At 450 the hot spot covers 445 to 455, well inside the target; at 100 it is far outside. In
  // the last case every expected value is simply what the pick-up left behind.
  const Case cases[] = {
      {"success", {450, 450}, false, true, 0, 1, false, 2, 1, "rollsound"},
      {"success keeping the load", {450, 450}, true, true, 0, 25, true, 2, 3, "rollsound"},
      {"snap-back", {100, 100}, false, true, -1, 1, false, 1, 2, "wrongsound"},
      {"a miss that changes nothing", {100, 100}, true, false, -1, 25, true, 2, 3, ""},
  };
  for (const Case& c : cases) {
    sounds.clear();
    source->gotoAndStop(1);
    m->offer({"hintMc", 2, ""});
    m->pickUp({.frame = 25,
               .step = {"hintMc", 2, ""},
               .pointFrame = 3,
               .take = [this] { source->gotoAndStop(2); },
               .restore = [this] { source->gotoAndStop(1); }});
    // Makes sure that the pointer was hidden before the drop, so a visible one afterwards is the
    // drop's doing.
    ASSERT_TRUE(Mouse::hidden());
    cursor->setPosition(c.at.x, c.at.y);
    // Stays -1 unless the callback runs, which is also the value of a miss, so one expected number
    // serves both checks.
    int placedAt = -1;
    const int taken = m->drop({.targets = {"targetMc"},
                               .placed = [&](size_t i) { placedAt = static_cast<int>(i); },
                               .keepLoad = c.keepLoad,
                               .snapBackOnMiss = c.snapBackOnMiss});
    EXPECT_EQ(taken, c.taken) << c.name;
    EXPECT_EQ(placedAt, c.taken) << c.name;
    EXPECT_EQ(cursor->currentFrame(), c.cursorAfter) << c.name;
    EXPECT_EQ(Mouse::hidden(), c.pointerHidden) << c.name;
    EXPECT_EQ(source->currentFrame(), c.sourceAfter) << c.name;
    EXPECT_EQ(hint->currentFrame(), c.hintAfter) << c.name;
    EXPECT_EQ(played("rollsound"), std::string(c.sound) == "rollsound") << c.name;
    EXPECT_EQ(played("wrongsound"), std::string(c.sound) == "wrongsound") << c.name;
    // Two of the cases leave the load on the cursor and the pointer hidden. The pointer's state is
    // static and would carry over into the next round and other tests.
    cursor->gotoAndStop(1);
    Mouse::show();
  }
}

TEST_F(SceneDrop, AHiddenOrBusyTargetIsPassedOver) {
  // The overlap test ignores visibility; the scene's free test does not.
  auto target = m->find("targetMc");
  target->setVisible(false);
  m->pickUp({.frame = 25});
  cursor->setPosition(450, 450);
  EXPECT_EQ(m->drop({.targets = {"targetMc"}}), 0) << "an invisible target still overlaps";
  // The first drop used up the load, so the second needs its own pick-up. The cursor has not moved
  // and still overlaps the target, which leaves the free test as the one reason for -1.
  m->pickUp({.frame = 25});
  EXPECT_EQ(m->drop({.targets = {"targetMc"}, .free = [&](size_t) { return target->visible(); }}), -1);
  EXPECT_TRUE(played("wrongsound"));
}

}  // namespace
