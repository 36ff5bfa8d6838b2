#pragma once
// What a scene may ask of the game around it. The game's root implements it;
// scenes and clip behaviours see only this interface, never the root's own
// class.
//
//   void TentScene::opening() {
//     host().effect("doorsound");
//     host().after(500, [this] { nextStep(); });   // nothing once the visit is over
//     if (host().shared().fireNum == 1) ...
//     auto bag = host().root().child<rt::MovieClip>("bagMc");
//   }
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"

namespace rt {
class TextField;
}

namespace ovrilla {

class SceneMechanics;

// The state the screens and scenes share, kept by the root for the whole game.
struct SharedState {
  int levelNum = 0;   // the level being played (1-6)
  int checkNum1 = 0;  // levels finished, for the level select's ticks
  int fireNum = 0;    // 1 while the campfire burns (its loop comes back with the effects)
};

class SceneHost {
 public:
  virtual ~SceneHost() = default;

  // The root clip, whose children on the scene's frame are the scene's art.
  virtual rt::MovieClip& root() = 0;
  // Visits, the cursor, pick-up and drop, strokes, bubbles (SceneMechanics.h).
  virtual SceneMechanics& mechanics() = 0;
  virtual SharedState& shared() = 0;

  // The label the root shows, and a jump to another one.
  virtual std::string currentLabel() const = 0;
  virtual void goToLabel(const std::string& label) = 0;
  // True while the visit of the current scene goes on.
  virtual bool onScene() const = 0;
  // A one-shot step after ms, bound to the current visit: it does nothing
  // once the root has left the scene, even after coming back to it.
  virtual void after(double ms, std::function<void()> step) = 0;

  // An effect by its name in the sound table ("clicksound"); an unknown name
  // is logged and plays nothing.
  virtual void effect(const std::string& name) = 0;
  // A whole number from min to max, both included.
  virtual int randomNumber(int min = 0, int max = 1) = 0;
  // Text placement: the text of `key` in the current language, fitted into
  // the field in at most `lines` lines; remembered fields follow a change of
  // language (the art's `text` and `placeText`).
  virtual void locText(const std::shared_ptr<rt::TextField>& field, const std::string& key, int lines = 3,
                         bool remember = true, const std::string& caseMode = "caseNo") = 0;
};

}  // namespace ovrilla
