// What every play scene shares on arrival: it stops, and its menu and
// more-games buttons work. The scenes' own steps are added on this.
#include "shell/GameRoot.h"

namespace ovrilla {

void GameRoot::sceneArrive() {
  stop();
  const bool levelThreeStart = currentLabel() == "page1";
  playDecoration("maskanim", levelThreeStart ? 2 : 7);
  armButton("menuBtn", [this](rt::Event& e) { menuFunn(e); });
  armButton(levelThreeStart ? "moregames1" : "moregames", [this](rt::Event& e) { gamesUrl(e); });
}

}  // namespace ovrilla
