// What every play scene shares on arrival: the mechanics' entry (stop, wipe,
// cursor, listeners, the menu and more-games buttons). Each scene adds its
// own reset, opening and listeners to the entry.
#include "scenes/mechanics/SceneMechanics.h"
#include "scenes/page1/FishCookingScene.h"
#include "shell/GameRoot.h"

namespace ovrilla {

void GameRoot::sceneArrive() {
  const std::string label = currentLabel();
  if (label == FishCookingScene::LABEL) return page1_->enter();
  SceneEntry entry;
  entry.label = label;
  entry.wipeFrame = label == "page1" ? 2 : 7;
  entry.moreGamesButton = label == "page1" ? "moregames1" : "moregames";
  mechanics_->enter(entry);
}

}  // namespace ovrilla
