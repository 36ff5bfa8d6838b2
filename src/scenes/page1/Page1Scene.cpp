#include "scenes/page1/Page1Scene.h"

namespace ovrilla {

void Page1Scene::declare(SceneSetup& setup) {
  // Steps the scene's art calls; each is offered once the scene plays it.
  setup.step("fun_01");
  setup.step("fun_02");
  setup.step("funB7");
  setup.step("funB9");
  setup.step("funB11");
  setup.step("funB14");
  setup.step("funB15");
  setup.step("funB23");
  setup.step("funB24");
  setup.step("funB25");
  setup.step("funB26");
  setup.step("funB27");
  setup.step("funB28");
  setup.step("funB29");
  setup.step("funB33");
}

void Page1Scene::enter(SceneEntry& entry) {
  // The first scene's wipe starts further on, and its more-games button has
  // a name of its own.
  entry.wipeFrame = 2;
  entry.moreGamesButton = "moregames1";
}

OVRILLA_REGISTER_SCENE(Page1Scene);

}  // namespace ovrilla
