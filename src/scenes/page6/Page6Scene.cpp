#include "scenes/page6/Page6Scene.h"

namespace ovrilla {

void Page6Scene::declare(SceneSetup& setup) {
  // Steps the scene's art calls; each is offered once the scene plays it.
  setup.step("funK5");
  setup.step("funK7");
}

void Page6Scene::enter(SceneEntry& entry) {

}

OVRILLA_REGISTER_SCENE(Page6Scene);

}  // namespace ovrilla
