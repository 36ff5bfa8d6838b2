#pragma once
// The top of the display tree: one clip of eleven frames, one screen each
// (the preloader, "startpage", "menupage1", "page1".."page6", "endpage" and
// the replay gate "empty"). The root is a router: each arrival at a frame
// goes to that frame's screen object (screens/Screens.h) or play scene
// (src/scenes), and the root keeps what they share: the game's state, its
// sound, the scene mechanics and the hooks into every service. The screens
// change only by jumping to a label.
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

class AdController;
class SceneMechanics;
class SceneSet;
class SoundControl;
class LeaveUi;
class Screen;
class Preloader;
class RateBoxExample;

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
  rt::ColorMatrix mColourMatrix;      // the look of a locked level button
  // The button grown by hover feedback; held weakly, since its screen may go first.
  std::weak_ptr<rt::DisplayObject> overMc;

  // Shared handlers.
  void menuFunn(rt::Event& e);
  void itemOverFun(rt::Event& e);
  void hover(rt::DisplayObject* button);
  void gamesUrl(rt::Event& e);
  void btnLinkHandler(rt::Event* e = nullptr);

  SoundControl& sounds() { return *sounds_; }
  LeaveUi* leaveui() { return leaveui_.get(); }
  void setLeaveUi(std::shared_ptr<LeaveUi> ui) { leaveui_ = std::move(ui); }
  SceneSet& scenes() { return *scenes_; }
  void showToggles(bool visible);
  // The ad controller (ads/AdController.h); null where this build has no ads.
  std::shared_ptr<AdController> adMob;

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

  // ---- for the screens
  // A step for later that does nothing unless the root is still on `label`,
  // on the same visit of it.
  void after(double ms, const std::string& label, std::function<void()> step);
  rt::MovieClipPtr childClip(const std::string& name) const;
  // Hand cursor, a click handler and hover feedback; the button's own
  // children take no pointer events.
  void armButton(const std::string& name, std::function<void(rt::Event&)> onClick, bool hover = true);
  void followPointer();
  // Plays the entry wipe or the burst from a frame; neither takes the pointer.
  void playDecoration(const std::string& name, int frame);
  bool adsSupported() const;
  // Asks for an interstitial where ads are supported and runs `then` when it
  // was dismissed or failed to load, whichever comes first; at once otherwise.
  void adContinuation(std::function<void()> then);
  const rt::Listener& hoverListener() const { return hoverListener_; }
  // The boot gate, kept on the root once the preloader made it.
  std::shared_ptr<rt::DisplayObject> bootGate;
  // The rating prompt; made only where ads are supported.
  std::shared_ptr<RateBoxExample> rateBox;

  rt::Value getProperty(const std::string& name) const override;
  bool setProperty(const std::string& name, const rt::Value& v) override;

  // The screens that may come after `label` ("" is the preloader), likeliest
  // first: their pictures are drawn ahead while it shows.
  std::vector<std::string> screensAfter(const std::string& label) const;

 protected:
  void prepare() override;

 private:
  void sceneArrive();
  void drawAhead(const std::string& label);
  void defineMethods();

  std::unique_ptr<SceneSet> scenes_;
  std::unique_ptr<SoundControl> sounds_;
  std::unique_ptr<SceneMechanics> mechanics_;
  std::unique_ptr<Preloader> preloader_;
  std::map<std::string, std::unique_ptr<Screen>> screens_;  // by label
  std::shared_ptr<LeaveUi> leaveui_;
  rt::Listener hoverListener_;
  std::map<std::string, rt::Listener> clickListeners_;
  rt::Listener pointerOutListener_;
  rt::Listener dismissedListener_;
  rt::Listener failedListener_;
  uint64_t visit_ = 0;  // arrivals at any screen
  double overGrowth_ = 0;
};

}  // namespace ovrilla
