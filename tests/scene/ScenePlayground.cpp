// Runs the playground scenes on the scene mechanics (see Playground.h) in a
// window or headless; its autopilot scripts are tests/scene/*.autopilot.
#include "Playground.h"
#include "runtime/app/Launcher.h"

int main(int argc, char** argv) {
  rt::GameSetup setup;
  setup.art = "tests/scene/library.sym";
  setup.root = "PlayRoot";
  setup.beforeRoot = [](rt::Application&, const rt::LaunchOptions&) { playground::registerClasses(); };
  return rt::launch(argc, argv, setup);
}
