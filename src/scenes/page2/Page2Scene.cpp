#include "scenes/page2/Page2Scene.h"

namespace ovrilla {

void Page2Scene::declare(SceneSetup& setup) {
  // Steps the scene's art calls; each is offered once the scene plays it.
  setup.step("funC23");
}

void Page2Scene::enter(SceneEntry& entry) {

}

OVRILLA_REGISTER_SCENE(Page2Scene);

}  // namespace ovrilla
