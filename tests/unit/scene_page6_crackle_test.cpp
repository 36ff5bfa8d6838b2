// The campfire night's crackle: entering the scene again after a menu exit,
// while the first crackle still plays on, leaves one crackle playing.
#include <gtest/gtest.h>

#include "game_root_fixture.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSystem.h"

namespace {

using Page6Crackle = GameRootRun;

int cracklesPlaying() {
  int n = 0;
  for (const auto& e : rt::sound().soundLog().entries()) n += e.asset == "campfire" && !e.stopMs;
  return n;
}

TEST_F(Page6Crackle, OneCrackleAtMostOverVisits) {
  startGame();
  for (int visit = 0; visit < 3; ++visit) {
    root->gotoAndStop("page6");
    for (int i = 0; i < 10; ++i) app->tick();
    EXPECT_EQ(cracklesPlaying(), 1) << "visit " << visit;
    root->call("menuFunn");
    ASSERT_TRUE(runUntil("menupage1", 5));
    // The menu leaves the fire crackling on the level select.
    EXPECT_EQ(cracklesPlaying(), 1);
  }
}

}  // namespace
