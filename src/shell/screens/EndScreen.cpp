// The end screen with the final picture, replay, and the replay gate that
// levels 1 and 2 end at.
#include "localization/LocalizationGAMETITLE.h"
#include "runtime/anim/Transitions.h"
#include "runtime/sound/SoundSystem.h"
#include "shell/GameRoot.h"
#include "shell/Texts.h"
#include "shell/screens/GalleryWiring.h"
#include "shell/screens/Screens.h"
#include "shell/sound/SoundControl.h"

namespace ovrilla {

// The final picture stays hidden on arrival; the timer below reveals it with its own sound. Both
// the hiding and the reveal tolerate a root without dreamMc.
void EndScreen::arrive() {
  GameRoot& root = root_;
  root.stop();
  root.playDecoration("starMc", 2);
  root.playDecoration("maskanim", 7);
  root.sounds().bg1soundChannel();
  root.effect("finalsound");
  auto dream = root.getChildByName("dreamMc");
  if (dream) dream->setVisible(false);
  root.followPointer();
  root.after(500, "endpage", [this] {
    auto d = root_.getChildByName("dreamMc");
    if (!d) return;
    root_.effect("panel2sound");
    d->setVisible(true);
    // Both transitions start together on the same clip: Zoom is given 500 and Photo 1200, so the
    // picture reaches full size while Photo is still running.
    rt::startTransition(d, {rt::TransitionType::Zoom, rt::TransitionDirection::In, 500, rt::Ease::QuintOut});
    rt::startTransition(d, {rt::TransitionType::Photo, rt::TransitionDirection::In, 1200, rt::Ease::QuintOut});
  });
  root.armButton("moregames1", [this](rt::Event& e) { root_.gamesUrl(e); });
  root.armButton("replayBut", [this](rt::Event&) { replay(); });
  if (auto again = std::dynamic_pointer_cast<rt::Container>(root.getChildByName("replayBut")))
    placeText(*again, "txt", LocalizationGAMETITLE::IDS_TR_REPLAY, 1, true, "caseUp");
  // No handler is given here because wireGallery() below hands this button to the gallery.
  root.armButton("btnSave", nullptr);
  root.armButton("menuBtn1", [this](rt::Event& e) { root_.menuFunn(e); });
  wireGallery(root);
}

void EndScreen::replay() {
  root_.effect("clicksound");
  root_.fireNum = 0;
  // The campfire effect loops on this channel. The field holds an idle channel until something has
  // played, so stop() needs no null test.
  root_.sounds().campsoundChannel->stop();
  root_.gotoAndStop("startpage");
}

void ReplayGate::arrive() {
  GameRoot& root = root_;
  root.showToggles(false);
  root.followPointer();
  root.admobAdsCounter += 1;
  auto goOn = [this] {
    root_.sounds().bg1soundChannel();
    root_.gotoAndStop("menupage1");
  };
  // The counter is raised before this test: from 0, the first arrival makes it 1 and goes straight
  // on, the second makes it 2 and takes the ad path.
  if (root.adsSupported() && root.admobAdsCounter % 2 == 0)
    root.adContinuation(goOn);
  else
    goOn();
}

}  // namespace ovrilla
