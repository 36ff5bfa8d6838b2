#pragma once
// The top of the display tree: one clip of eleven frames, one screen each
// (the preloader, "startpage", "menupage1", "page1".."page6", "endpage" and
// the replay gate "empty"), with the game's shared state, its sound and the
// hooks into every service. Each frame's set-up runs on every arrival; the
// screens change only by jumping to a label.
//
// Scenes and art clips reach the root by name: its fields are properties
// (root.levelNum, and the fields the shown scene binds) and its shared
// operations are methods (clicksound, activateSound, menuFunn ...), so
// optional lookups work as they do for any host. The play scenes
// (src/scenes/pageN) reach it through SceneHost alone.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Loop.h"
#include "runtime/display/ColorMatrix.h"
#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "scenes/SceneHost.h"

namespace ovrilla {

class SceneMechanics;
class SceneSet;
class SoundControl;
class LeaveUi;

class GameRoot : public rt::MovieClip, public SceneHost, public SharedState {
 public:
  static constexpr const char* kSymbol = "GameRoot";
  // Registers the class for its symbol; call before the root is made.
  static void registerClass();

  GameRoot();
  ~GameRoot() override;

  // Shared state (levelNum, checkNum1 and fireNum come with SharedState).
  int admobAdsCounter = 0;
  rt::Value preloaderActive = false;  // true/false from the preloader, 1/0 around ads
  bool PromVistaOutClick = false;
  rt::ColorMatrix mColourMatrix;
  // The button grown by hover feedback; held weakly, since its screen may go first.
  std::weak_ptr<rt::DisplayObject> overMc;

  // Preloader state.
  int delaycount = 5;
  int interstitialSkip = 0;
  int frameLoaded = 0;
  int totalFrameToLoad = 0;
  double percentage = 0;

  // Shared handlers.
  void menuFunn(rt::Event& e);
  void itemOverFun(rt::Event& e);
  void hover(rt::DisplayObject* button);
  void gamesUrl(rt::Event& e);
  void btnLinkHandler(rt::Event* e = nullptr);

  SoundControl& sounds() { return *sounds_; }
  LeaveUi* leaveui() { return leaveui_.get(); }
  SceneSet& scenes() { return *scenes_; }

  // What the scenes reach (SceneHost).
  rt::MovieClip& root() override { return *this; }
  SceneMechanics& mechanics() override { return *mechanics_; }
  SharedState& shared() override { return *this; }
  std::string currentLabel() const override { return MovieClip::currentLabel(); }
  void goToLabel(const std::string& label) override { gotoAndStop(label); }
  bool onScene() const override;
  void after(double ms, std::function<void()> step) override;
  // The effects by name ("clicksound", "campfiresound" ...), as the art's
  // clips and the scenes call them; an unknown name is logged.
  void effect(const std::string& name) override;
  int randomNumber(int min = 0, int max = 1) override;
  void locText(const std::shared_ptr<rt::TextField>& field, const std::string& key, int lines = 3,
                 bool remember = true, const std::string& caseMode = "caseNo") override;
  void showToggles(bool visible);
  // The ad controller; null where ads are not supported (on this build).
  std::shared_ptr<rt::Object> adMob;

  rt::Value getProperty(const std::string& name) const override;
  bool setProperty(const std::string& name, const rt::Value& v) override;

 protected:
  void prepare() override;

 private:
  // Screens (one file each under screens/).
  void firstFrame();
  void preloaderTick();
  void waitLoadGame();
  void titleArrive();
  void playPressed();
  void adContinuation(std::function<void()> then);
  void levelSelectArrive();
  void levelChosen(rt::Event& e);
  void sceneArrive();
  void endArrive();
  void replay();
  void gateArrive();
  void promotionLeft();
  void promotionDismissed();
  void defineMethods();

  // A step for later that does nothing unless the root is still on `label`,
  // on the same visit of it.
  void after(double ms, const std::string& label, std::function<void()> step);
  rt::MovieClipPtr childClip(const std::string& name) const;
  void armButton(const std::string& name, std::function<void(rt::Event&)> onClick, bool hover = true);
  void followPointer();
  // Plays the entry wipe or the burst from a frame; neither takes the pointer.
  void playDecoration(const std::string& name, int frame);
  bool adsSupported() const;

  std::unique_ptr<SceneSet> scenes_;
  std::unique_ptr<SoundControl> sounds_;
  std::unique_ptr<SceneMechanics> mechanics_;
  std::shared_ptr<LeaveUi> leaveui_;
  std::shared_ptr<rt::DisplayObject> bootGate_;
  rt::Listener preloaderListener_;
  rt::Listener hoverListener_;
  std::map<std::string, rt::Listener> clickListeners_;
  rt::Listener levelClickListener_;
  rt::Listener pointerOutListener_;
  rt::Listener activateListener_;
  rt::Listener dismissedListener_;
  rt::Listener failedListener_;
  rt::Scheduler::Id waitLoop_ = 0;
  uint64_t visit_ = 0;  // arrivals at any screen
  double overGrowth_ = 0;
};

}  // namespace ovrilla
