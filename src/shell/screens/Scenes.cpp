// What every play scene shares on arrival: the mechanics' entry (stop, wipe,
// cursor, listeners, the menu and more-games buttons). The scene of the
// label adds its own reset, opening and listeners to the entry.
#include "scenes/Scene.h"
#include "scenes/mechanics/SceneMechanics.h"
#include "shell/GameRoot.h"

namespace ovrilla {

void GameRoot::sceneArrive() {
  SceneEntry entry;
  entry.label = currentLabel();
  if (Scene* scene = scenes_->find(entry.label)) scene->enter(entry);
  mechanics_->enter(entry);
}

}  // namespace ovrilla
