// The end screen with the final picture, replay, and the replay gate that
// levels 1 and 2 end at.
#include "runtime/anim/Transitions.h"
#include "runtime/sound/SoundSystem.h"
#include "localization/LocalizationGAMETITLE.h"
#include "shell/GameRoot.h"
#include "shell/screens/GalleryWiring.h"
#include "shell/Texts.h"
#include "shell/sound/SoundControl.h"

namespace ovrilla {

void GameRoot::endArrive() {
  stop();
  playDecoration("starMc", 2);
  playDecoration("maskanim", 7);
  sounds().bg1soundChannel();
  effect("finalsound");
  auto dream = getChildByName("dreamMc");
  if (dream) dream->setVisible(false);
  followPointer();
  after(500, "endpage", [this] {
    auto d = getChildByName("dreamMc");
    if (!d) return;
    effect("panel2sound");
    d->setVisible(true);
    rt::startTransition(d, {rt::TransitionType::Zoom, rt::TransitionDirection::In, 500, rt::Ease::QuintOut});
    rt::startTransition(d, {rt::TransitionType::Photo, rt::TransitionDirection::In, 1200, rt::Ease::QuintOut});
  });
  armButton("moregames1", [this](rt::Event& e) { gamesUrl(e); });
  armButton("replayBut", [this](rt::Event&) { replay(); });
  if (auto again = std::dynamic_pointer_cast<rt::Container>(getChildByName("replayBut")))
    placeText(*again, "txt", LocalizationGAMETITLE::IDS_TR_REPLAY, 1, true, "caseUp");
  armButton("btnSave", nullptr);
  armButton("menuBtn1", [this](rt::Event& e) { menuFunn(e); });
  wireGallery(*this);
}

void GameRoot::replay() {
  effect("clicksound");
  fireNum = 0;
  sounds().campsoundChannel->stop();
  gotoAndStop("startpage");
}

void GameRoot::gateArrive() {
  showToggles(false);
  followPointer();
  admobAdsCounter += 1;
  auto goOn = [this] {
    sounds().bg1soundChannel();
    gotoAndStop("menupage1");
  };
  if (adsSupported() && admobAdsCounter % 2 == 0)
    adContinuation(goOn);
  else
    goOn();
}

}  // namespace ovrilla
