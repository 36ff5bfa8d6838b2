#include "shell/screens/GalleryWiring.h"

#include "extensions/wallpaper/WallpaperSetter.h"
#include "gallery/GalleryWallpaper.h"
#include "localization/LocalizationGAMETITLE.h"
#include "runtime/sound/SoundSystem.h"
#include "shell/GameRoot.h"
#include "shell/Services.h"
#include "shell/Texts.h"
#include "shell/sound/SoundControl.h"

namespace ovrilla {

void wireGallery(GameRoot& root) {
  GalleryWallpaper& gallery = GalleryWallpaper::instance();
  gallery.setExtensions(&extensions());
  gallery.setTextPlacer([](rt::Container& board, const std::string& field, std::string_view key) {
    bool loading = key == LocalizationGAMETITLE::IDS_TR_LOADING;
    placeText(board, field, key, loading ? 1 : 3, true, loading ? "caseUp" : "caseNo");
  });
  // The done sound is an effect: the effects toggle silences it.
  std::weak_ptr<GameRoot> weak = std::static_pointer_cast<GameRoot>(root.self());
  gallery.e_funSfxOnLoadingComplete([weak] {
    auto r = weak.lock();
    if (r && r->sounds().effectsOn()) rt::sound().play("Sfx_alarm");
  });

  gallery.e_gameTitle("Ovrilla");
  gallery.start(nullptr, &root);
  auto wallpaper = extensions().get<rt::ext::WallpaperSetter>(rt::ext::WallpaperSetter::kName);
  // The whole screen at full size, for the album and the wallpaper alike.
  gallery.e_printMcArr({PrintEntry::modify({100, 0, 0, 1}), PrintEntry::draw(root.self())});
  // The buttons and the banner go; the final picture, dreamMc, is what the
  // player saves, so it stays.
  std::vector<std::shared_ptr<rt::DisplayObject>> hide;
  for (const char* name :
       {"btnWall", "btnSave", "promvistaMc", "snd_mc", "snd_mc1", "replayBut", "moregames1", "menuBtn1"})
    if (auto o = root.getChildByName(name)) hide.push_back(o);
  gallery.e_hideMcArr(std::move(hide));
  gallery.e_btnGallary(root.getChildByName("btnSave"));
  gallery.e_btnWallpaper(root.getChildByName("btnWall"));
  gallery.start(wallpaper);
}

}  // namespace ovrilla
