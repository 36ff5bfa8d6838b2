#pragma once
// Fish cooking: the scene on the root's frame "page1".
#include "scenes/Scene.h"

namespace ovrilla {

class Page1Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page1";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;
};

}  // namespace ovrilla
