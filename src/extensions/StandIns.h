#pragma once
// Puts the stand-ins of one kind of run into a registry.
//
// A desktop window (or a headless run) gets the desktop implementations:
//   addDesktopExtensions(registry, {store, "1.0.3", saveOptions, openUrl});
// Tests and the autopilot get the scriptable fakes, kept at hand to drive:
//   FakeExtensions fakes(store);
//   fakes.addTo(registry);
//   fakes.set("ads.fill", "0");   // the next ad loads fail
#include <functional>
#include <memory>
#include <string>

#include "extensions/KeyValueStore.h"
#include "extensions/Registry.h"
#include "extensions/ads/DesktopAdNetwork.h"
#include "extensions/advertising/AdvertisingId.h"
#include "extensions/album/PhotoAlbum.h"
#include "extensions/promotion/PromotionPlugin.h"
#include "extensions/rating/LocalRatingService.h"
#include "extensions/savedialog/DesktopSaveFileDialog.h"
#include "extensions/wallpaper/WallpaperSetter.h"
#include "runtime/core/Value.h"

namespace rt::ext {

struct DesktopExtensionOptions {
  std::shared_ptr<KeyValueStore> store;  // the game's local storage
  std::string gameVersion;               // rating counts belong to it
  DesktopSaveOptions save;
  // Opens an address with the system (the store's rating page).
  std::function<bool(const std::string& url)> openUrl;
  // When set, every ad request is also appended there as a JSON line.
  std::string adRequestLogPath;
  // The game's own application id and the store it came from, as the
  // rating service finds them (its rating page is built from both).
  std::string applicationId;
  InstallerStore installerStore = InstallerStore::Unknown;
  // The game's own rating dialog; none: StageRatingPresenter.
  std::shared_ptr<RatingPresenter> ratingPresenter;
  // The game's own test ad; none: StageAdPresenter.
  std::shared_ptr<AdPresenter> adPresenter;
};

// The ad network (test ads on the stage), the advertising-identifier service
// (not supported), the rating service (stage dialog), the promotion plugin
// and the save-file dialog. No wallpaper setter and no photo album: a
// desktop has neither, and the game finds them absent.
void addDesktopExtensions(Registry& registry, DesktopExtensionOptions options);

struct FakeExtensions {
  explicit FakeExtensions(std::shared_ptr<KeyValueStore> store = nullptr, std::string gameVersion = "test");

  std::shared_ptr<FakeAdNetwork> ads = std::make_shared<FakeAdNetwork>();
  std::shared_ptr<FakeAdvertisingIdService> advertisingId = std::make_shared<FakeAdvertisingIdService>();
  std::shared_ptr<ScriptedRatingPresenter> ratingDialog = std::make_shared<ScriptedRatingPresenter>();
  std::shared_ptr<LocalRatingService> rating;
  std::shared_ptr<FakePromotionPlugin> promotion;
  std::shared_ptr<FakePhotoAlbum> album = std::make_shared<FakePhotoAlbum>();
  std::shared_ptr<FakeWallpaperSetter> wallpaper = std::make_shared<FakeWallpaperSetter>();
  std::shared_ptr<FakeSaveFileDialog> saveDialog = std::make_shared<FakeSaveFileDialog>();
  // Where the rating service's "rate" sends the store address; by default
  // it is only logged. Shared, so copies of this set opens the same way.
  std::shared_ptr<std::function<bool(const std::string& url)>> openUrl =
      std::make_shared<std::function<bool(const std::string& url)>>();

  void addTo(Registry& registry) const;

  // One scripted setting, as a test or an autopilot line gives it:
  //   ads.supported 0|1        ads.fill 0|1      ads.error CODE    ads.latency MS
  //   ads.close 1 (closes the open ad)            ads.tap 1 (taps it: left application)
  //   rating.answer rate|later|never (answers the open dialog)
  //   adid.supported 0|1       adid.answer never | ID [LIMIT 0|1 [DELAY MS]]
  //   album.supported 0|1      album.next never | complete|error|ioError [DELAY MS]
  //   wallpaper.fails 0|1
  //   rating.next rate|later|never          save.next saved|cancelled|failed
  //   promotion.packageRemoved NAME         promotion.callsFail 0|1
  // False (and logged) for an unknown key or a value that does not fit.
  bool set(const std::string& key, const std::string& value);
  // What the fakes were handed, for a script to check: album.added (pictures
  // handed to the album), wallpaper.calls, wallpaper.lastPath, save.offers.
  // Nothing for another key.
  rt::Value report(const std::string& key) const;
};

}  // namespace rt::ext
