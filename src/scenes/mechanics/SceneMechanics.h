#pragma once
// What every play scene shares, working on the game's root clip: entering a
// scene, its stage listeners, timed steps tied to the visit that scheduled
// them, the drag cursor and its hot spot, armed hotspots, pick-up, drop and
// snap-back, the stroke gesture, repeated-tap steps, next buttons, and the
// menu and normal exits.
//
// The root is any MovieClip. Its sound functions and shared handlers are
// reached by name (root.call("clicksound")) and skipped when it has none;
// shared fields are written with setProperty.
//
//   SceneMechanics m(*root);
//   m.enter({.label = "page2", .wipeFrame = 7, .openingDelayMs = 700,
//            .reset = [&] { ... }, .opening = [&] { openingStep(); },
//            .listeners = {.press = ..., .release = ..., .move = ...}});
//   m.after(500, [&] { nextStep(); });   // does nothing once the visit is over
//
// A visit starts with enter() and ends with an exit or when the root shows
// another label. Timed steps, transition ends, stage listeners and steps the
// art calls by name act only inside the visit they belong to, so a step left
// over from an earlier visit does nothing even after the player came back to
// the same label.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/display/Event.h"
#include "runtime/display/EventDispatcher.h"
#include "runtime/display/MovieClip.h"
#include "scenes/mechanics/StrokeGesture.h"

namespace ovrilla {

// Instance names the art gives to what every scene uses.
inline constexpr const char* CURSOR_NAME = "dragMc";
inline constexpr const char* HOT_SPOT_NAME = "hitMc";
inline constexpr const char* WIPE_NAME = "maskanim";
inline constexpr const char* MENU_BUTTON_NAME = "menuBtn";
inline constexpr const char* MUSIC_SWITCH_NAME = "snd_mc";
inline constexpr const char* EFFECTS_SWITCH_NAME = "snd_mc1";
inline constexpr const char* STROKE_START_NAME = "arrowhit1";
inline constexpr const char* STROKE_END_NAME = "arrowhit4";
inline constexpr const char* MENU_LABEL = "menupage1";
inline constexpr const char* CELEBRATION_NAME = "starMc";
inline constexpr const char* BUBBLE_HIDDEN_LABEL = "end";

inline constexpr int IDLE_CURSOR_FRAME = 1;
inline constexpr int STROKE_CURSOR_FRAME = 13;
// Item panels wait below the stage and slide up when their items are needed.
inline constexpr double ITEM_PANEL_WAIT_Y = 1000;
inline constexpr double ITEM_PANEL_SHOWN_Y = 689;

// Which stage listeners of the scene an exit removes.
enum SceneListener : unsigned {
  LISTEN_PRESS = 1,
  LISTEN_RELEASE = 2,
  LISTEN_MOVE = 4,
  LISTEN_TICK = 8,
  LISTEN_ALL = 15,
};

struct SceneListeners {
  std::function<void(rt::MouseEvent&)> press{}, release{}, move{};
  std::function<void()> tick{};  // per-tick, only for scenes that need one
};

struct SceneEntry {
  std::string label{};
  int wipeFrame = 7;  // the entry wipe plays from this frame
  double openingDelayMs = 700;
  std::function<void()> reset{};    // waiting positions, counters, stroke state
  std::function<void()> opening{};  // the opening step
  SceneListeners listeners{};
  std::string moreGamesButton = "moregames";
  // Further buttons over which the cursor gives way to the system pointer.
  std::vector<std::string> pointerButtons{};
  // Runs once when the visit ends: by the menu, by leaveTo or a next button.
  std::function<void()> leave{};
};

// A hint clip on the frame of one step, with the hotspot that frame holds.
struct Hint {
  std::string clip{};   // path from the root
  int frame = 1;
  std::string hotspot{};  // instance name inside the hint clip ("" when none)
};

// What a pick-up starts and a snap-back undoes.
struct Carry {
  int frame = IDLE_CURSOR_FRAME;  // the cursor's frame while carrying
  Hint step{};                    // the step's hint, armed again on a snap-back
  int pointFrame = 1;             // the hint's frame during the carry (1: none)
  std::function<void()> take{};   // shows the source as taken
  std::function<void()> restore{};  // shows it back at its source
};

// The targets of a drop, tested in order; the first free one that the hot
// spot overlaps takes the thing.
struct Drop {
  std::vector<std::string> targets{};     // paths from the root
  std::function<bool(size_t)> free{};     // optional: may target i take it now
  std::string sound = "rollsound";
  std::function<void(size_t)> placed{};   // shows the thing at target i and goes on
  // A success leaves the cursor loaded and the pointer hidden, for a load
  // that is dropped piece by piece.
  bool keepLoad = false;
  // False: a release over no free target changes nothing (no snap-back).
  bool snapBackOnMiss = true;
};

struct StrokeGuide {
  std::string guide{};  // path of the guide clip (frames 2 and 3: the two strokes)
  int cursorFrame = STROKE_CURSOR_FRAME;
  std::function<void()> first{};   // the guide showed stroke 2
  std::function<void()> second{};  // the guide showed stroke 3
  // A completed stroke plays rollsound, idles the cursor and shows the
  // system pointer; false keeps the cursor as it is.
  bool idleAfter = true;
};

struct TapStep {
  std::string target{};   // path of the tap target
  int targetFrame = 0;    // 0: the target must be armed; else it must show this frame
  std::string bar{};      // the progress bar clip ("" when none)
  std::string animation{};  // the tapped animation clip
  std::string sound = "clicksound";
};

struct NextButton {
  std::string button{};  // path from the root
  std::string label{};   // where it leads
  std::vector<std::pair<std::string, rt::Value>> fields{};  // shared fields set first
  bool disarm = false;
};

class SceneMechanics {
 public:
  // The root owns the mechanics; steps still pending when both are gone do nothing.
  explicit SceneMechanics(rt::MovieClip& root);
  ~SceneMechanics();
  SceneMechanics(const SceneMechanics&) = delete;
  SceneMechanics& operator=(const SceneMechanics&) = delete;

  rt::MovieClip& root() const { return *root_; }
  std::weak_ptr<int> life() const { return life_; }

  // ---- visits and the label guard
  // The scene's entry script, in its order: stop and wipe, the cursor, the
  // reset, the opening step, the stage listeners, the menu and more-games
  // buttons. Listeners an earlier scene left behind are removed first.
  void enter(const SceneEntry& scene);
  const std::string& sceneLabel() const { return label_; }
  uint64_t visit() const { return visit_; }
  // True while the visit is on and the root still shows the scene's label.
  bool onScene() const;
  bool isCurrent(uint64_t visit) const { return visit == visit_ && onScene(); }
  // A one-shot step after ms, bound to this visit.
  void after(double ms, std::function<void()> step);
  // The step bound to this visit, for transition ends and other callbacks.
  std::function<void()> bound(std::function<void()> step);
  // A step the art calls by name on the root. It runs only while a visit of
  // `label` is on; when the caller passes itself (an object argument), only
  // if it is still on the root.
  void defineStep(const std::string& label, const std::string& name, std::function<void(const rt::Args&)> step);

  // ---- exits
  void removeListeners(unsigned which = LISTEN_ALL);
  // The menu button: click sound, every listener off, the beep and tea-pour
  // channels stopped, the menu music, the level select.
  void menuExit();
  // The scene's own way out: the given listeners off, then the next label.
  void leaveTo(const std::string& label, unsigned listeners = LISTEN_ALL);

  // ---- finding things
  std::shared_ptr<rt::DisplayObject> find(const std::string& path) const;
  std::shared_ptr<rt::MovieClip> clip(const std::string& path) const;
  // Calls a root function by name when the root has it (sounds, handlers).
  void sound(const std::string& function) { callRoot(function); }
  std::optional<rt::Value> callRoot(const std::string& function, const rt::Args& args = {});
  // Stops one of the root's effect channels by its field name.
  void stopChannel(const std::string& channel);

  // ---- the cursor
  std::shared_ptr<rt::MovieClip> cursor() const;
  std::shared_ptr<rt::DisplayObject> hotSpot() const;
  int cursorFrame() const;
  // Entering frame 1 from another frame stops the beep loop's channel.
  void setCursorFrame(int frame);
  bool carrying() const;  // in a carry frame: neither 1 nor 13
  // The hot spot's and the target's bounding rectangles on the stage
  // intersect (visibility is not looked at).
  bool hotSpotOver(const rt::DisplayObject* target) const;
  bool hotSpotOver(const std::string& path) const { return hotSpotOver(find(path).get()); }
  // Over the switches, the more-games and menu buttons (and the scene's own
  // pointer buttons) the cursor hides and the system pointer shows; in a
  // carry frame elsewhere it is the other way round.
  void applyCursorRule();

  // ---- hotspots
  static void arm(rt::DisplayObject* hotspot, bool on = true);
  static bool armed(const rt::DisplayObject* hotspot);
  // The hint clip to the step's frame, then its hotspot armed (nothing for
  // a hint without a clip).
  void offer(const Hint& hint);
  // The press hit the object at path (or something inside it).
  bool pressedOn(const rt::Event& press, const std::string& path) const;
  bool pressedArmed(const rt::Event& press, const std::string& path) const;

  // ---- pick-up and drop
  // Takes the thing into the hand. A thing still in the hand (its release
  // was lost) goes back to its place first.
  void pickUp(const Carry& carry);
  // Resolves the release of the current carry: the index of the target that
  // took the thing, or -1 after a miss (a snap-back unless the drop says not).
  int drop(const Drop& drop);
  void snapBack();

  // ---- the stroke
  // The cursor to the stroke frame and the guide to stroke 2 or 3.
  void offerStroke(StrokeGesture& s, const StrokeGuide& g, int strokeFrame);
  void strokePress(StrokeGesture& s, const StrokeGuide& g);
  // Returns true when the movement completed the stroke (its action has run).
  bool strokeMove(StrokeGesture& s, const StrokeGuide& g);
  void strokeRelease(StrokeGesture& s, const StrokeGuide& g);

  // ---- bubbles and the celebration
  // A new request: the bubble to its frame, popping in.
  void ask(const std::string& bubble, const std::string& frameOrLabel);
  // A satisfied request pops out.
  void satisfied(const std::string& bubble);
  // The hidden state of scene entry (the bubble's "end" frame).
  void hideBubble(const std::string& bubble);
  bool bubbleShows(const std::string& bubble, const std::string& label) const;
  // The star burst, from its frame 2.
  void celebrate();

  // ---- repeated taps and next buttons
  // A press on the tap target: its sound, the bar and the animation one frame on.
  bool tap(const TapStep& step, const rt::Event& press);
  // A press on the armed next button: click sound, listeners off, the fields,
  // the next label. Returns true when it led on.
  bool pressNext(const NextButton& next, const rt::Event& press);
  // Hover feedback on a button (the root's itemOverFun), and its removal.
  void hover(const std::string& path);
  void unhover(const std::string& path);

 private:
  void hookButtons(const SceneEntry& scene);
  rt::Listener wrapMouse(std::function<void(rt::MouseEvent&)> fn);
  void endVisit();

  rt::MovieClip* root_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::string label_;
  uint64_t visit_ = 0;
  bool active_ = false;
  std::vector<std::string> pointerButtons_;
  std::function<void()> leave_;
  std::optional<Carry> carry_;

  std::weak_ptr<rt::DisplayObject> stage_;  // where the listeners are
  rt::Listener press_, release_, move_, tick_;
  // Kept for the life of the mechanics, so hooking a button again on a later
  // visit adds nothing twice.
  rt::Listener menuClick_, gamesClick_, hoverOver_;
};

}  // namespace ovrilla
