#include "scenes/page3/Page3Scene.h"

namespace ovrilla {

void Page3Scene::declare(SceneSetup& setup) {
  // Steps the scene's art calls; each is offered once the scene plays it.
  setup.step("funS5");
  setup.step("funS7");
  setup.step("funS11");
  setup.step("funS12");
  setup.step("funS14");
  setup.step("funS19");
  setup.step("funS33");
}

void Page3Scene::enter(SceneEntry& entry) {

}

OVRILLA_REGISTER_SCENE(Page3Scene);

}  // namespace ovrilla
