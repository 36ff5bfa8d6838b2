#pragma once
// Campfire night: the scene on the root's frame "page6".
#include "scenes/Scene.h"

namespace ovrilla {

class Page6Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page6";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;
};

}  // namespace ovrilla
