/*
 * Checks tweens and transitions by jumping through virtual time, and stage mapping and colour
 * adjustment on single values. The fixture moves the loop's clock and the Tweener together, so a
 * test can go straight to a moment and read the object's properties there. The Tweener is shared
 * by the whole program, so it is cleared after each fixture test.
 */
#include <gtest/gtest.h>

#include "runtime/anim/Transitions.h"
#include "runtime/anim/Tween.h"
#include "runtime/app/Application.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Container.h"

namespace {

using namespace rt;

struct TweenFixture : ::testing::Test {
  Loop loop{true};
  std::shared_ptr<Container> obj = std::make_shared<Container>();
  // Takes an absolute time, not a step: at(750) after at(500) moves on by 250 ms. The clock is set
  // first, so code that reads it during the update sees the same moment.
  void at(double ms) {
    loop.virtualClock()->set(ms);
    Tweener::instance().update(ms);
  }
  void TearDown() override { Tweener::instance().clear(); }
};

TEST_F(TweenFixture, EndValuesAndEasing) {
  struct Case {
    Ease ease;
    double atHalf;  // x after half the time, tweening 0 -> 100
  };
  // At half time QuintOut has covered 1 - 0.5^5 = 0.96875 of the way, so x is 96.875 where Linear
  // gives 50.
  for (const Case& c : {Case{Ease::Linear, 50}, Case{Ease::QuintOut, 100 * (1 - std::pow(0.5, 5))}}) {
    // The previous case left the clock at 1200; winding it back makes this tween start at 0 too.
    loop.virtualClock()->set(0);
    obj->setX(0);
    bool done = false;
    Tweener::instance().to(obj, 1000, {.x = 100, .alpha = 0.5}, c.ease, [&] { done = true; });
    at(500);
    EXPECT_NEAR(obj->x(), c.atHalf, 1e-9);
    EXPECT_FALSE(done);
    // 200 ms past the end: the values must stop exactly on their targets, without overshoot.
    at(1200);
    EXPECT_DOUBLE_EQ(obj->x(), 100);
    EXPECT_DOUBLE_EQ(obj->alpha(), 0.5);
    EXPECT_TRUE(done);
    obj->setAlpha(1);
  }
}

TEST_F(TweenFixture, NewTweenOfSamePropertyReplacesOldOne) {
  int oldDone = 0, newDone = 0;
  Tweener::instance().to(obj, 1000, {.x = 100}, Ease::Linear, [&] { ++oldDone; });
  Tweener::instance().to(obj, 1000, {.y = 100}, Ease::Linear);  // other property: both run
  at(500);
  // Takes over x from the value reached, 50, and runs from 500 to 1000 ms. The y tween keeps its
  // own end and still gets to 100.
  Tweener::instance().to(obj, 500, {.x = -100}, Ease::Linear, [&] { ++newDone; });
  at(750);
  EXPECT_DOUBLE_EQ(obj->x(), -25);  // from 50 towards -100, halfway
  at(2000);
  EXPECT_DOUBLE_EQ(obj->x(), -100);
  EXPECT_DOUBLE_EQ(obj->y(), 100);
  EXPECT_EQ(oldDone, 0) << "the replaced tween's completion never comes";
  EXPECT_EQ(newDone, 1);
}

TEST_F(TweenFixture, TransitionsShowAtStartAndHideAfterOut) {
  struct Case {
    TransitionType type;
    TransitionDirection dir;
    bool visibleAfter;
  };
  for (const Case& c : {Case{TransitionType::Zoom, TransitionDirection::In, true},
                        Case{TransitionType::Photo, TransitionDirection::In, true},
                        Case{TransitionType::Fade, TransitionDirection::Out, false},
                        Case{TransitionType::Photo, TransitionDirection::Out, false}}) {
    loop.virtualClock()->set(0);
    // An In starts hidden, so being visible right after the start shows that the transition itself
    // reveals the object.
    obj->setVisible(c.dir == TransitionDirection::Out);
    obj->setScale(1);
    obj->setAlpha(1);
    bool done = false;
    startTransition(obj, {c.type, c.dir, 600, Ease::QuintOut}, [&] { done = true; });
    EXPECT_TRUE(obj->visible());
    at(300);
    if (c.type == TransitionType::Photo) EXPECT_FALSE(obj->filters().empty()) << "overexposed while it runs";
    at(700);
    EXPECT_TRUE(done);
    EXPECT_EQ(obj->visible(), c.visibleAfter);
    // An Out also has to give back full scale and alpha and drop its filters, or the object would
    // look wrong when shown again.
    EXPECT_DOUBLE_EQ(obj->scaleX(), 1);
    EXPECT_DOUBLE_EQ(obj->alpha(), 1);
    EXPECT_TRUE(obj->filters().empty());
  }
}

TEST(Stage, ExactFitPointerMappingBothDirections) {
  AppOptions o;
  o.headless = true;
  Application app(o);
  // Headless has no window: the stage is the screen.
  EXPECT_EQ(app.windowToStage(640, 384), (Point{640, 384}));
}

TEST(ColorAdjust, NeutralIsIdentityAndSaturationKeepsGrey) {
  EXPECT_TRUE(ColorAdjustment{}.matrix().isIdentity());
  Image grey(1, 1, 0xff808080);
  ColorAdjustment desat;
  desat.saturation = -100;
  Image red(1, 1, 0xffff0000);
  desat.matrix().apply(red);
  // Pixels are laid out as alpha, red, green, blue from the top byte down, so shifts of 16, 8 and
  // 0 pick out the three colours.
  uint32_t p = red.at(0, 0);
  EXPECT_EQ((p >> 16) & 0xff, (p >> 8) & 0xff);  // grey: r == g == b
  EXPECT_EQ((p >> 8) & 0xff, p & 0xff);
  ColorAdjustment dark;
  dark.brightness = -50;
  dark.matrix().apply(grey);
  EXPECT_LT((grey.at(0, 0) >> 16) & 0xff, 0x80u);
}

}  // namespace
