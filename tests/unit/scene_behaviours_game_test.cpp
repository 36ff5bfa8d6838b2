// The behaviours on the game's own root and art, headless in virtual time:
// the sounds go through the root's effect functions into the sound log, the
// idle cursor ends the beep loop.
#include <gtest/gtest.h>

#include <string>

#include "game_root_fixture.h"
#include "runtime/sound/SoundLog.h"
#include "scenes/behaviours/ClipBehaviours.h"

namespace {

using ovrilla::GameRoot;

struct GameBehaviours : GameRootRun {
  void SetUp() override {
    startGame([] { ASSERT_TRUE(ovrilla::installClipBehaviours()); });
  }

  void TearDown() override {
    rt::MovieClip::setActionHandler(nullptr);
    ovrilla::ClipBehaviours::instance().reset();
    GameRootRun::TearDown();
  }

  int played(const std::string& asset) const {
    int n = 0;
    for (const auto& e : rt::sound().soundLog().entries()) n += e.asset == asset;
    return n;
  }
  std::shared_ptr<rt::MovieClip> place(const std::string& symbol) {
    auto& f = rt::SymbolFactory::instance();
    auto c = std::dynamic_pointer_cast<rt::MovieClip>(f.create(f.library(), symbol, false));
    root->addChild(c);
    c->build();
    return c;
  }
};

TEST_F(GameBehaviours, BubbleSentBackToAFramePlaysItsSoundAgain) {
  const int before = played("bubble");
  auto bubble = place("Mccss_472");
  ASSERT_TRUE(bubble);
  EXPECT_EQ(played("bubble") - before, 1);  // frame 1, as it is made
  struct Go {
    int frame;
    int sounds;
  };
  // Frame 8 is the one request without a pop-in sound.
  const Go gos[] = {{3, 1}, {8, 0}, {3, 1}, {3, 1}, {10, 1}, {1, 1}};
  for (const Go& g : gos) {
    const int was = played("bubble");
    bubble->gotoAndStop(g.frame);
    EXPECT_EQ(played("bubble") - was, g.sounds) << "to frame " << g.frame;
  }
}

// The work on the tent's ground is sent to its frame once per wood piece
// and once per tap on a stick: coming to the frame it shows already must not
// hide the pieces put in since, nor move the stick back off the stage. Going
// there from another frame still sets the frame up.
TEST_F(GameBehaviours, SetUpOfAFrameAlreadyShownDoesNotRunAgain) {
  auto ground = place("Mc1_556");
  ASSERT_TRUE(ground);
  ground->gotoAndStop(6);
  auto wood1 = ground->child<rt::DisplayObject>("wood1");
  ASSERT_TRUE(wood1);
  EXPECT_FALSE(wood1->visible());
  wood1->setVisible(true);
  ground->gotoAndStop(6);
  EXPECT_TRUE(wood1->visible()) << "a piece set into its hole stays";
  EXPECT_FALSE(ground->child<rt::DisplayObject>("wood2")->visible());

  ground->gotoAndStop(4);
  auto stick = ground->child<rt::DisplayObject>("a2");
  ASSERT_TRUE(stick);
  EXPECT_EQ(stick->x(), 1500);
  stick->setX(10);
  ground->gotoAndStop(4);
  EXPECT_EQ(stick->x(), 10) << "the stick slid in stays";
  ground->gotoAndStop(5);
  ground->gotoAndStop(4);
  EXPECT_EQ(ground->child<rt::DisplayObject>("a2")->x(), 1500) << "coming from another frame sets it up";
}

TEST_F(GameBehaviours, IdleCursorEndsTheBeepLoopEveryTime) {
  auto cursor = root->child<rt::MovieClip>("dragMc");
  ASSERT_TRUE(cursor);
  for (int round = 0; round < 2; ++round) {
    root->effect("beepsound");
    ASSERT_TRUE(rt::sound().soundLog().isPlaying("beep"));
    cursor->gotoAndStop(13);
    EXPECT_TRUE(rt::sound().soundLog().isPlaying("beep")) << "the stroke hand keeps it";
    cursor->gotoAndStop(1);
    EXPECT_FALSE(rt::sound().soundLog().isPlaying("beep")) << "round " << round;
  }
  // With nothing playing the idle frame stops an idle channel quietly.
  cursor->gotoAndStop(1);
  EXPECT_FALSE(rt::sound().soundLog().isPlaying("beep"));
}

TEST_F(GameBehaviours, PanelItemsArmThemselvesAndGrowUnderThePointer) {
  auto panel = place("Mc1ssdd_813");
  ASSERT_TRUE(panel);
  for (int i = 1; i <= 9; ++i) {
    auto item = panel->child<rt::MovieClip>("VV" + std::to_string(i));
    ASSERT_TRUE(item) << i;
    EXPECT_TRUE(item->buttonMode) << i;
    EXPECT_FALSE(item->mouseChildren) << i;
  }
  auto item = panel->getChildByName("VV3");
  const int rolls = played("btn");
  rt::MouseEvent over(rt::events::ROLL_OVER, false, 0, 0);
  item->dispatchEvent(over);
  EXPECT_EQ(root->overMc.lock().get(), item.get());
  EXPECT_GT(item->scaleX(), 1.0);
  EXPECT_EQ(played("btn") - rolls, 1);
}

TEST_F(GameBehaviours, SeasoningSoundsOnlyOnItsScreenExceptTheEating) {
  auto seasoning = place("Group1copy2_108");
  ASSERT_TRUE(seasoning);
  struct Case {
    const char* screen;
    int frame;
    const char* asset;
    int plays;
  };
  const Case cases[] = {
      {"startpage", 71, "egg", 0}, {"startpage", 15, "teapour", 0}, {"startpage", 234, "eat", 1},
      {"page1", 71, "egg", 1},     {"page1", 15, "teapour", 1},     {"page1", 265, "eat", 1},
  };
  for (const Case& c : cases) {
    if (root->currentLabel() != c.screen) root->gotoAndStop(c.screen);
    if (!seasoning->parent()) root->addChild(seasoning);
    const int before = played(c.asset);
    seasoning->gotoAndStop(c.frame);
    EXPECT_EQ(played(c.asset) - before, c.plays) << c.screen << " frame " << c.frame;
  }
}

}  // namespace
