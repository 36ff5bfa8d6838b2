// Starts the runtime with the game.

#include "extensions/FakeSettings.h"
#include "extensions/StandIns.h"
#include "extensions/StoredKeyValueStore.h"
#include "gallery/GalleryWallpaper.h"
#include "localization/LocStore.h"
#include "localization/StoredLocStore.h"
#include "localization/picker/Symbol5_78.h"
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

// The save-picture controller as a script reads it (gallery._screenNum,
// gallery.busy, gallery.message); made when first asked for, as the end
// screen would.
class GalleryView : public rt::Object {
 public:
  rt::Value getProperty(const std::string& name) const override {
    return ovrilla::GalleryWallpaper::instance().getProperty(name);
  }
};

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
    // Art that calls a step nobody offers is as broken as a bad drawing.
    if (!ovrilla::installClipBehaviours()) throw rt::art::ArtError({"assets/art/library.sym", 0}, "the art calls steps nobody offers");
  };
  game.bindAutopilot = [](rt::AutopilotHost& host) {
    // Scripts may give the run a fake photo album, wallpaper setter and the
    // other stand-ins: "set fakes.album.next = \"error\"".
    static auto fakes = std::make_shared<rt::ext::FakeExtensions>();
    host.named["fakes"] = std::make_shared<rt::ext::FakeSettings>(fakes, ovrilla::extensions());
    host.named["gallery"] = std::make_shared<GalleryView>();
  };
  return rt::launch(argc, argv, game);
}
