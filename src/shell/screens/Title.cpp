// The title: every arrival starts a new game.
#include "ads/RateBoxExample.h"
#include "localization/LocalizationGAMETITLE.h"
#include "runtime/display/ColorMatrix.h"
#include "runtime/sound/SoundSystem.h"
#include "shell/GameRoot.h"
#include "shell/Texts.h"
#include "shell/screens/Screens.h"
#include "shell/sound/SoundControl.h"

namespace ovrilla {

void Title::arrive() {
  GameRoot& root = root_;
  // The rating check comes before the visit is counted.
  if (root.rateBox) root.rateBox->titleArrived();
  root.stop();
  rt::sound().stopAll();
  root.playDecoration("maskanim", 2);
  root.playDecoration("starMc", 2);
  root.checkNum1 = 0;
  root.fireNum = 0;
  root.levelNum = 0;
  root.followPointer();
  rt::ColorAdjustment lock;
  lock.brightness = 0;
  lock.contrast = -60;
  lock.saturation = -80;
  lock.hue = -60;
  root.mColourMatrix = lock.matrix();
  root.armButton("playbut", [this](rt::Event&) { playPressed(); });
  root.armButton("moregames", [this](rt::Event& e) { root_.gamesUrl(e); });
  root.sounds().setUpSounds(root.childClip("snd_mc"), root.childClip("snd_mc1"), root.hoverListener());
  placeText(root, "txt", LocalizationGAMETITLE::IDS_TR_MORE_GAMES, 3, true, "caseNo");
  placeText(root, "txt1", LocalizationGAMETITLE::IDS_TR_MENU, 3, true, "caseNo");
  placeText(root, "txt2", LocalizationGAMETITLE::IDS_TR_WELL_DONE, 3, true, "caseNo");
  // The play button carries a caption of its own in this game's art.
  if (auto play = std::dynamic_pointer_cast<rt::Container>(root.getChildByName("playbut")))
    placeText(*play, "txt", LocalizationGAMETITLE::IDS_TR_PLAY, 1, true, "caseUp");
}

void Title::playPressed() {
  root_.adContinuation([this] {
    root_.effect("clicksound");
    root_.gotoAndStop("menupage1");
  });
}

}  // namespace ovrilla
