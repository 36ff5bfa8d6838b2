#pragma once
// Fishing: the scene on the root's frame "page4".
#include "scenes/Scene.h"

namespace ovrilla {

class Page4Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page4";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;
};

}  // namespace ovrilla
