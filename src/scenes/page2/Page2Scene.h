#pragma once
// Bag unpacking: the scene on the root's frame "page2".
#include "scenes/Scene.h"

namespace ovrilla {

class Page2Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page2";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;
};

}  // namespace ovrilla
