/*
 * Checks where the settings button places itself and when it goes away. The fixture loads the real
 * art and sets the placement options on the shared PrivacyPolicy; make() then positions a holder
 * clip, adds the button to it and puts the holder on the stage, which triggers the button's setup.
 * Options and position must therefore be set before the holder is on the stage.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "privacy/BtnConfig.h"
#include "privacy/PrivacyPolicy.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"

namespace {

using ovrilla::BtnConfig;
using ovrilla::PrivacyPolicy;

// The settings corner on the game's art, in a holder clip of two frames.
struct SettingsCorner : ::testing::Test {
  rt::Loop loop{true};
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(1280, 768);
  std::shared_ptr<rt::MovieClip> holder = std::make_shared<rt::MovieClip>(2);

  void SetUp() override {
    rt::setLogToStderr(false);
    rt::loadArt(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/library.sym");
    auto& pp = PrivacyPolicy::INS();
    pp.btnConfigMagnetCorner = true;
    pp.btnConfigSize = 0.75;
    pp.btnConfigBorder = -12;
    // Keeps the two-frame holder on its first frame, so that a frame change happens when a test
    // asks for it.
    holder->stop();
  }
  void TearDown() override {
    // The policy and the symbol factory are shared by the whole program, so both are reset for the
    // next test once the stage is empty.
    stage->removeChildren();
    PrivacyPolicy::reset();
    rt::SymbolFactory::instance().reset();
    rt::setLogToStderr(true);
  }

  std::shared_ptr<BtnConfig> make(double x, double y) {
    holder->setPosition(x, y);
    auto mc = BtnConfig::addTo(*holder);
    EXPECT_TRUE(mc);
    stage->addChild(holder);  // on the stage now: the button sets itself up
    return mc ? std::dynamic_pointer_cast<BtnConfig>(mc->getChildByName("btn")) : nullptr;
  }
};

TEST_F(SettingsCorner, CornerMenuFrameAndMagnetPlacement) {
  struct Case {
    double x, y;
    int corner;
    int menuFrame;
  } cases[] = {{100, 100, 1, 1}, {1200, 80, 2, 3}, {1100, 700, 3, 5}, {50, 700, 4, 7}, {640, 384, 1, 1}};
  // Corners count clockwise from the top left, and the menu frame is twice the corner less one:
  // corner 3 shows frame 5. The exact middle, 640 by 384 on this stage, counts as corner 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    stage->removeChildren();
    holder->removeChildren();
    auto btn = make(c.x, c.y);
    ASSERT_TRUE(btn);
    EXPECT_EQ(btn->corner(), c.corner);
    auto menu = std::dynamic_pointer_cast<rt::MovieClip>(btn->getChildByName("menu"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->currentFrame(), c.menuFrame);
    // Half the toggle's size in the button's own space, less 22: the
    // distance from the corner's edges.
    auto toggle = btn->getChildByName("btnConfig");
    const double hw = std::trunc(toggle->width() / 2), hh = std::trunc(toggle->height() / 2);
    const rt::Point p = btn->localToGlobal({0, 0});
    const bool left = c.corner == 1 || c.corner == 4, top = c.corner == 1 || c.corner == 2;
    // Right and bottom corners are measured from the far edge, so one expected distance serves all
    // four.
    EXPECT_NEAR(left ? p.x : 1280 - p.x, hw - 22, 1e-6);
    EXPECT_NEAR(top ? p.y : 768 - p.y, hh - 22, 1e-6);
    EXPECT_FALSE(toggle->visible());
  }
}

TEST_F(SettingsCorner, LeavesWhenItsScreenChanges) {
  auto btn = make(1100, 700);
  ASSERT_TRUE(btn);
  // Held, so it can be asked after the holder let it go.
  std::shared_ptr<rt::DisplayObject> mc = btn->parent()->self();
  ASSERT_EQ(mc->parent(), holder.get());
  // The frame event is dispatched by hand. On the unchanged frame the clip stays; after the move
  // to frame 2 the next tick removes it.
  rt::Event tick(rt::events::ENTER_FRAME);
  stage->dispatchEvent(tick);
  EXPECT_EQ(mc->parent(), holder.get());
  holder->gotoAndStop(2);
  stage->dispatchEvent(tick);
  EXPECT_EQ(mc->parent(), nullptr);
}

}  // namespace
