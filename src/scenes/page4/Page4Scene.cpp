#include "scenes/page4/Page4Scene.h"

namespace ovrilla {

void Page4Scene::declare(SceneSetup& setup) {

}

void Page4Scene::enter(SceneEntry& entry) {

}

OVRILLA_REGISTER_SCENE(Page4Scene);

}  // namespace ovrilla
