// The title: every arrival starts a new game.
#include "ads/AdController.h"
#include "localization/LocalizationGAMETITLE.h"
#include "runtime/display/ColorMatrix.h"
#include "runtime/sound/SoundSystem.h"
#include "shell/GameRoot.h"
#include "shell/Texts.h"
#include "shell/sound/SoundControl.h"

namespace ovrilla {

void GameRoot::titleArrive() {
  // The rating prompt comes with the ad controller (devices with ads).
  stop();
  rt::sound().stopAll();
  playDecoration("maskanim", 2);
  playDecoration("starMc", 2);
  checkNum1 = 0;
  fireNum = 0;
  levelNum = 0;
  followPointer();
  rt::ColorAdjustment lock;
  lock.brightness = 0;
  lock.contrast = -60;
  lock.saturation = -80;
  lock.hue = -60;
  mColourMatrix = lock.matrix();
  armButton("playbut", [this](rt::Event&) { playPressed(); });
  armButton("moregames", [this](rt::Event& e) { gamesUrl(e); });
  sounds().setUpSounds(childClip("snd_mc"), childClip("snd_mc1"), hoverListener_);
  placeText(*this, "txt", LocalizationGAMETITLE::IDS_TR_MORE_GAMES, 3, true, "caseNo");
  placeText(*this, "txt1", LocalizationGAMETITLE::IDS_TR_MENU, 3, true, "caseNo");
  placeText(*this, "txt2", LocalizationGAMETITLE::IDS_TR_WELL_DONE, 3, true, "caseNo");
  // The play button carries a caption of its own in this game's art.
  if (auto play = std::dynamic_pointer_cast<rt::Container>(getChildByName("playbut")))
    placeText(*play, "txt", LocalizationGAMETITLE::IDS_TR_PLAY, 1, true, "caseUp");
}

void GameRoot::playPressed() {
  adContinuation([this] {
    effect("clicksound");
    gotoAndStop("menupage1");
  });
}

// Asks for an interstitial where ads are supported and goes on when it was
// dismissed or failed to load, whichever comes first; at once otherwise.
void GameRoot::adContinuation(std::function<void()> then) {
  if (!adsSupported()) {
    then();
    return;
  }
  rt::sound().stopAll();
  preloaderActive = 1;
  std::shared_ptr<rt::EventDispatcher> dispatcher = adMob;
  auto go = std::make_shared<std::function<void()>>();
  *go = [this, dispatcher, then] {
    if (dispatcher && dismissedListener_) {
      preloaderActive = 0;
      dispatcher->removeEventListener(AdController::SCREEN_DISMISSED, dismissedListener_);
      dispatcher->removeEventListener(AdController::FAILED_LOAD, failedListener_);
      dismissedListener_.reset();
      failedListener_.reset();
      sounds().activateSound(true);
      then();
    }
  };
  dismissedListener_ = rt::listen([go](rt::Event&) { (*go)(); });
  failedListener_ = rt::listen([go](rt::Event&) { (*go)(); });
  if (dispatcher) {
    dispatcher->addEventListener(AdController::SCREEN_DISMISSED, dismissedListener_);
    dispatcher->addEventListener(AdController::FAILED_LOAD, failedListener_);
  }
  adMob->showInterstitialAd(true);
}

}  // namespace ovrilla
