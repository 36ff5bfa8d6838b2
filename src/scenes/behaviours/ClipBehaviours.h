#pragma once
// The behaviours of the art's clips: the frame actions that the symbol
// library gives each clip class, run against the game's root each time a
// clip's playhead arrives at a frame.
//
// The clip itself runs stop, play and the jumps; everything else comes here:
//
//   sound NAME                 the root's effect function NAME
//   text FIELD KEY             locTx(FIELD, KEY, 2 lines, remembered, "caseUp")
//   button CHILD               the child armed: button mode, hand pointer, and
//                              no presses for its own children
//   hide CHILD                 the child invisible
//   childFrame CHILD F|LABEL   the child sent to that frame and halted there
//   call STEP [ARG...]         a built-in operation below, or a scene step that
//                              the root defines by name (the calling clip is
//                              passed along, so a clip left over from an
//                              earlier visit calls nothing)
//
// Built-in operations, written as `call NAME ARG...`:
//
//   under LABEL WHAT...        the rest (a built-in or a scene step) only
//                              while the root's current label is LABEL
//   sound NAME                 as the verb (for use after `under`)
//   placeText FIELD KEY LINES  locTx with that many lines, remembered, "caseUp"
//   arm                        the clip itself armed, as `button` for a child
//   noChildPresses [CHILD]     presses land on the clip (or child) as a whole
//   noPresses                  the clip takes no presses: they go to what is
//                              under it (hint arrows over a hotspot)
//   hover CHILD                the root's hover feedback on the child's roll-over
//   setX CHILD X / setY CHILD Y  places a child
//   stopChannel FIELD          stops one of the root's effect channels
//   holdPicker                 the language picker holder: takes the picker
//   addConfigBtn               hands the clip to the boot gate's addConfigBtn
//   replayOnPress CHILD        a press on the child plays the clip again from
//                              frame 2 (attaching again changes nothing)
//
// On a jump to the frame a clip already shows, the frame's hide, childFrame,
// setX and setY are left out: what code has shown or moved since stays.
//
// Every scene step that the library calls must be registered before the art
// is accepted: an unknown name is a fault of the art, reported with its
// file and line at load, never a silent no-op at play time.
#include <set>
#include <string>
#include <vector>

#include "runtime/art/SymbolModel.h"
#include "runtime/display/MovieClip.h"

namespace ovrilla {

class ClipBehaviours {
 public:
  static ClipBehaviours& instance();

  // Scene steps the art may call by name.
  void registerStep(const std::string& name);
  void registerSteps(const std::vector<std::string>& names);
  bool knowsStep(const std::string& name) const;
  static bool isBuiltin(const std::string& name);
  // Forgets the registered steps (tests).
  void reset();

  // One line "FILE:LINE: SYMBOL calls unknown step NAME" per `call` of the
  // library that names neither a built-in nor a registered step, and the
  // built-ins given the wrong number of arguments; empty when all is well.
  std::vector<std::string> check(const rt::art::Library& lib) const;

  // The handler the clips hand their non-built-in actions to.
  void run(rt::MovieClip& clip, const rt::art::FrameAction& action);

 private:
  std::set<std::string> steps_;
};

// The scene steps that the game's art calls on the root: every registered
// scene's (Scene.h), which the scenes define on the root when it is made.
const std::vector<std::string>& gameSteps();

// Registers the game's steps, checks the loaded library against them and
// makes the clips run their behaviours. False (each fault logged) when the
// art calls a step nobody provides, or two scenes claim one label: the game
// then stops as for broken art.
bool installClipBehaviours();

}  // namespace ovrilla
