// Starts the runtime with the game.

#include "extensions/StandIns.h"
#include "extensions/StoredKeyValueStore.h"
#include "localization/LocStore.h"
#include "localization/StoredLocStore.h"
#include "localization/picker/Symbol5_78.h"
#include "promvista/banner/Promvista.h"
#include "runtime/app/Launcher.h"
#include "runtime/art/ArtError.h"
#include "runtime/core/Log.h"
#include "runtime/files/Files.h"
#include "runtime/platform/OpenUrl.h"
#include "runtime/storage/LocalStore.h"
#include "scenes/behaviours/ClipBehaviours.h"
#include "shell/GameRoot.h"
#include "shell/Services.h"
#include "shell/leave/LeaveUi.h"

namespace {

constexpr const char* kGameVersion = "1.0.0";

// The desktop's stand-ins for the phone's native extensions.
void addExtensions(const rt::LaunchOptions& o) {
  rt::ext::DesktopExtensionOptions ext;
  ext.store = std::make_shared<rt::ext::StoredKeyValueStore>(rt::LocalStore::shared());
  ext.gameVersion = kGameVersion;
  ext.openUrl = [](const std::string& url) { return rt::platform::openUrl(url); };
  if (o.headless) {
    // No dialogs and nothing written outside the run's own folders.
    ext.save.useSystemDialog = false;
    ext.save.picturesDir = rt::files::join(rt::files::privateFolder(), "Pictures");
  }
  rt::ext::addDesktopExtensions(ovrilla::extensions(), std::move(ext));
}

}  // namespace

int main(int argc, char** argv) {
  rt::GameSetup game;
  game.art = "assets/art/library.sym";
  game.root = ovrilla::GameRoot::kSymbol;
  game.beforeRoot = [](rt::Application&, const rt::LaunchOptions& o) {
    // The chosen language lives in the local store from the first table on.
    ovrilla::setSharedLocStore(std::make_shared<ovrilla::StoredLocStore>(rt::LocalStore::shared()));
    addExtensions(o);
    ovrilla::GameRoot::registerClass();
    ovrilla::Symbol5_78::registerClass();
    ovrilla::LeaveUi::registerSymbol();
    ovrilla::banner::Promvista::registerSymbol();
    // Art that calls a step nobody offers is as broken as a bad drawing.
    if (!ovrilla::installClipBehaviours()) throw rt::art::ArtError({"assets/art/library.sym", 0}, "the art calls steps nobody offers");
  };
  return rt::launch(argc, argv, game);
}
