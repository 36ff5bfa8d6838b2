// The named transitions of the scenes: what each shows and hides, when it
// reports its end, and a new transition taking over from one still running.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "runtime/anim/Tween.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Container.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace {

using namespace ovrilla;

struct SceneTransitions : ::testing::Test {
  rt::Loop loop{true};
  std::shared_ptr<rt::Container> clip = std::make_shared<rt::Container>();
  // Moves time on frame by frame, as the loop does.
  void at(double ms) {
    while (loop.nowMs() < ms) {
      loop.virtualClock()->set(std::min(ms, loop.nowMs() + 1000.0 / 30));
      loop.runPending();
      rt::Tweener::instance().update(loop.nowMs());
    }
  }
  void TearDown() override { rt::Tweener::instance().clear(); }
};

TEST_F(SceneTransitions, ShowHideAndEnd) {
  struct Case {
    const char* name;
    std::function<void(const rt::DisplayObjectPtr&, Done)> start;
    bool visibleBefore;  // the clip's visibility when the transition starts
    bool visibleAtStart;
    bool visibleAtEnd;
    double endMs;  // when done runs
  };
  const Case cases[] = {
      {"pop-in", [](auto c, Done d) { popIn(c, d); }, false, true, true, POP_PHOTO_MS},
      {"pop-out", [](auto c, Done d) { popOut(c, d); }, true, true, false, POP_ZOOM_MS},
      {"photo-in", [](auto c, Done d) { photoIn(c, 800, d); }, false, true, true, 800},
      {"photo-out", [](auto c, Done d) { photoOut(c, 800, d); }, true, true, false, 800},
      {"fade in", [](auto c, Done d) { fadeIn(c, 500, d); }, false, true, true, 500},
      {"fade out", [](auto c, Done d) { fadeOut(c, 500, d); }, true, true, false, 500},
      {"slide-in, the photo ends last", [](auto c, Done d) { slideIn(c, Axis::X, 640, 500, 300, d); }, false, false,
       true, 300 + SLIDE_IN_PHOTO_MS},
      {"slide-in, the slide ends last", [](auto c, Done d) { slideIn(c, Axis::X, 640, 1500, 0, d); }, false, true,
       true, 1500},
  };
  for (const Case& c : cases) {
    loop.virtualClock()->set(0);
    clip->setVisible(c.visibleBefore);
    clip->setScale(1);
    clip->setAlpha(1);
    int done = 0;
    c.start(clip, [&] { ++done; });
    EXPECT_EQ(clip->visible(), c.visibleAtStart) << c.name;
    at(c.endMs - 50);
    EXPECT_EQ(done, 0) << c.name;
    at(c.endMs + 50);
    EXPECT_EQ(done, 1) << c.name;
    at(c.endMs + 3000);
    EXPECT_EQ(done, 1) << c.name;
    EXPECT_EQ(clip->visible(), c.visibleAtEnd) << c.name;
    // Whatever ran, the clip keeps its own look.
    EXPECT_DOUBLE_EQ(clip->scaleX(), 1) << c.name;
    EXPECT_DOUBLE_EQ(clip->alpha(), 1) << c.name;
    EXPECT_TRUE(clip->filters().empty()) << c.name;
  }
}

TEST_F(SceneTransitions, SlideWaitsForItsDelayAndEases) {
  clip->setY(1000);
  bool done = false;
  slide(clip, Axis::Y, 689, 1000, 200, [&] { done = true; });
  at(190);
  EXPECT_DOUBLE_EQ(clip->y(), 1000);
  at(700);  // half way through: the strong ease-out is nearly there
  EXPECT_NEAR(clip->y(), 1000 - 311 * (1 - 1.0 / 32), 1e-6);
  at(1250);
  EXPECT_DOUBLE_EQ(clip->y(), 689);
  EXPECT_TRUE(done);
}

TEST_F(SceneTransitions, PopInDuringAPopOutEndsShownAtFullSize) {
  clip->setScale(1.5);
  popOut(clip);
  at(500);
  EXPECT_LT(clip->scaleX(), 1.5);
  popIn(clip);
  at(500 + POP_PHOTO_MS + 100);
  EXPECT_TRUE(clip->visible());
  EXPECT_DOUBLE_EQ(clip->scaleX(), 1.5);
  EXPECT_DOUBLE_EQ(clip->alpha(), 1);
  EXPECT_TRUE(clip->filters().empty());
}

}  // namespace
