// Starts the runtime with the game.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/ParentsGate.h"
#include "ads/RateDialog.h"
#include "ads/TestAdPresenter.h"
#include "extensions/ScriptedSettings.h"
#include "extensions/StandIns.h"
#include "extensions/StoredKeyValueStore.h"
#include "gallery/GalleryWallpaper.h"
#include "localization/LocStore.h"
#include "localization/StoredLocStore.h"
#include "localization/picker/Symbol5_78.h"
#include "promvista/banner/Promvista.h"
#include "runtime/app/Launcher.h"
#include "runtime/art/ArtError.h"
#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/files/Files.h"
#include "runtime/platform/OpenUrl.h"
#include "runtime/storage/LocalStore.h"
#include "runtime/text/TextField.h"
#include "scenes/behaviours/ClipBehaviours.h"
#include "shell/GameRoot.h"
#include "shell/Services.h"
#include "shell/leave/LeaveUi.h"

namespace {

constexpr const char* kGameVersion = "1.0.0";

// The game's own options, taken off the command line before the runtime
// reads the rest:
//   --fake-extensions   the scriptable fakes instead of the desktop stand-ins
//   --ext KEY=VALUE     one fake setting before the game starts (implies
//                       --fake-extensions; keys as FakeExtensions::set takes)
struct GameOptions {
  bool fakes = false;
  std::vector<std::pair<std::string, std::string>> settings;
};

GameOptions& gameOptions() {
  static GameOptions o;
  return o;
}

std::unique_ptr<rt::ext::FakeExtensions>& fakes() {
  static std::unique_ptr<rt::ext::FakeExtensions> f;
  return f;
}

// Returns false (with a message) for a malformed game option.
bool takeGameOptions(int argc, char** argv, std::vector<char*>& rest) {
  rest.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--fake-extensions") {
      gameOptions().fakes = true;
    } else if (a == "--ext") {
      std::string kv = i + 1 < argc ? argv[++i] : "";
      auto eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "%s: --ext wants KEY=VALUE, got \"%s\"\n", argv[0], kv.c_str());
        return false;
      }
      gameOptions().fakes = true;
      gameOptions().settings.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else {
      rest.push_back(argv[i]);
    }
  }
  return true;
}

// Every way out of the game asks the parents' gate first.
bool openBehindGate(const std::string& url) { return ovrilla::ParentsGate::openUrl(url); }

// The scriptable fakes, set as the command line says.
bool addFakeExtensions() {
  fakes() = std::make_unique<rt::ext::FakeExtensions>(
      std::make_shared<rt::ext::StoredKeyValueStore>(rt::LocalStore::shared()), kGameVersion);
  *fakes()->openUrl = openBehindGate;
  fakes()->addTo(ovrilla::extensions());
  bool ok = true;
  for (const auto& [key, value] : gameOptions().settings) ok = fakes()->set(key, value) && ok;
  return ok;
}

// The desktop's stand-ins for the phone's native extensions.
void addExtensions(const rt::LaunchOptions& o) {
  rt::ext::DesktopExtensionOptions ext;
  ext.store = std::make_shared<rt::ext::StoredKeyValueStore>(rt::LocalStore::shared());
  ext.gameVersion = kGameVersion;
  ext.openUrl = openBehindGate;
  // A desktop build stands in for the Android one: its rating page is the
  // Play store's page of the game.
  ext.applicationId = rt::config::Config::current().applicationId;
  ext.installerStore = rt::ext::InstallerStore::GooglePlay;
  ext.ratingPresenter = std::make_shared<ovrilla::RateDialog>();
  ext.adPresenter = std::make_shared<ovrilla::TestAdPresenter>();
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
  std::vector<char*> rest;
  if (!takeGameOptions(argc, argv, rest)) return 2;
  rt::GameSetup game;
  game.art = "assets/art/library.sym";
  game.root = ovrilla::GameRoot::kSymbol;
  game.beforeRoot = [](rt::Application&, const rt::LaunchOptions& o) {
    // The chosen language lives in the local store from the first table on.
    ovrilla::setSharedLocStore(std::make_shared<ovrilla::StoredLocStore>(rt::LocalStore::shared()));
    if (gameOptions().fakes) {
      if (!addFakeExtensions()) rt::log("[StandIns] a setting of the command line was not taken");
    } else {
      addExtensions(o);
    }
    // Links in texts (the privacy page) leave the game too.
    rt::TextField::urlOpener() = [](const std::string& url) { openBehindGate(url); };
    ovrilla::GameRoot::registerClass();
    ovrilla::Symbol5_78::registerClass();
    ovrilla::LeaveUi::registerSymbol();
    ovrilla::banner::Promvista::registerSymbol();
    // Art that calls a step nobody offers is as broken as a bad drawing.
    if (!ovrilla::installClipBehaviours()) throw rt::art::ArtError({"assets/art/library.sym", 0}, "the art calls steps nobody offers");
  };
  game.bindAutopilot = [](rt::AutopilotHost& host) {
    if (fakes())
      host.named["ext"] = std::make_shared<rt::ext::ScriptedSettings>(
          [](const std::string& key, const std::string& value) { return fakes()->set(key, value); },
          [](const std::string& key) { return fakes()->report(key); });
    host.named["gallery"] = std::make_shared<GalleryView>();
  };
  return rt::launch(int(rest.size()), rest.data(), game);
}
