// Starts the runtime with the game.
#include <filesystem>

#include "localization/LocStore.h"
#include "localization/StoredLocStore.h"
#include "runtime/app/Launcher.h"
#include "runtime/core/Log.h"
#include "runtime/storage/LocalStore.h"

int main(int argc, char** argv) {
  rt::GameSetup game;
  game.art = "assets/art/library.sym";
  game.root = "GameRoot";
  // Until the game's own art is in the tree the runtime's sample is shown.
  if (!std::filesystem::exists(std::filesystem::path(OVRILLA_SOURCE_DIR) / game.art)) {
    rt::log("[runtime] the game's art is not there yet; showing the runtime's sample art");
    game.art = "tests/art/sample/library.sym";
    game.root = "SampleRoot";
  }
  game.beforeRoot = [](rt::Application&, const rt::LaunchOptions&) {
    // The chosen language lives in the local store from the first table on.
    ovrilla::setSharedLocStore(std::make_shared<ovrilla::StoredLocStore>(rt::LocalStore::shared()));
  };
  return rt::launch(argc, argv, game);
}
