#pragma once
// The screens of the root, one class each (Screen.h); the play scenes are
// units of their own (src/scenes).
#include <functional>
#include <string>

#include "runtime/core/Loop.h"
#include "runtime/display/EventDispatcher.h"
#include "shell/screens/Screen.h"

namespace ovrilla {

// Frame 1: services made once, the boot gate, and the bar that holds the
// title back until consent is settled and five seconds have passed.
class Preloader : public Screen {
 public:
  using Screen::Screen;
  ~Preloader() override;
  void arrive() override;

  int delaycount = 5;
  int interstitialSkip = 0;
  int frameLoaded = 0;
  int totalFrameToLoad = 0;
  double percentage = 0;

 private:
  void tick();
  void waitLoadGame();
  void promotionLeft();
  void promotionDismissed();

  rt::Listener tickListener_;
  rt::Listener activateListener_;
  rt::Scheduler::Id waitLoop_ = 0;
};

// "startpage": every arrival starts a new game; play leads on after an ad.
class Title : public Screen {
 public:
  using Screen::Screen;
  void arrive() override;

 private:
  void playPressed();
};

// "menupage1": three buttons slide in, unlocked and ticked by the levels
// done; the level finished last unlocks the next with a little show.
class LevelSelect : public Screen {
 public:
  using Screen::Screen;
  ~LevelSelect() override;
  void arrive() override;

 private:
  void chosen(rt::Event& e);
  rt::Listener clickListener_;
};

// "endpage": the final picture, replay, more games and the menu.
class EndScreen : public Screen {
 public:
  using Screen::Screen;
  void arrive() override;

 private:
  void replay();
};

// "empty": where levels 1 and 2 end; every second arrival shows an ad
// before the level select.
class ReplayGate : public Screen {
 public:
  using Screen::Screen;
  void arrive() override;
};

}  // namespace ovrilla
