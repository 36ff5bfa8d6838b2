#pragma once
// Tent and fishing outfit: the scene on the root's frame "page3".
#include "scenes/Scene.h"

namespace ovrilla {

class Page3Scene : public Scene {
 public:
  static constexpr const char* kLabel = "page3";

  void declare(SceneSetup& setup) override;
  void enter(SceneEntry& entry) override;
};

}  // namespace ovrilla
