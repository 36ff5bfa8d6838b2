#pragma once
// Lamp and campfire: the scene on the root's frame "page5".
#include "scenes/Scene.h"

namespace ovrilla {

class Page5Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page5";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;
};

}  // namespace ovrilla
