#include "scenes/page5/Page5Scene.h"

namespace ovrilla {

void Page5Scene::declare(SceneSetup& setup) {
  // Steps the scene's art calls; each is offered once the scene plays it.
  setup.step("funM10");
}

void Page5Scene::enter(SceneEntry& entry) {

}

OVRILLA_REGISTER_SCENE(Page5Scene);

}  // namespace ovrilla
