/*
 * Runs a scene's visit on the root clip: the set-up on arrival, the cursor that carries things,
 * the gestures and the ways out. enter() opens a visit and numbers it; delayed steps and the
 * scene's stage listeners are tied to that number, and the art's named steps to the label, so that
 * work left over from an earlier visit stays silent. The exits take listeners off, end the visit
 * and only then move the root. Pick-up, drop and stroke share the cursor's frame, which tells what
 * the hand is doing, while carry_ holds the way back for what was picked up.
 */
#include "scenes/mechanics/SceneMechanics.h"

#include "runtime/core/Guard.h"
#include "runtime/display/ChildPath.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Mouse.h"
#include "runtime/display/Stage.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace ovrilla {
namespace {

constexpr const char* kLog = "[scenes] ";

// An object counts as inside itself, and null is inside nothing. A press on art deep within a
// button therefore counts for the button, and a press without a target counts for none.
bool isInside(const rt::DisplayObject* o, const rt::DisplayObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

const rt::DisplayObject* targetOf(const rt::Event& e) { return dynamic_cast<const rt::DisplayObject*>(e.target()); }

}  // namespace

SceneMechanics::SceneMechanics(rt::MovieClip& root) : root_(&root) {
  // These three listeners are made once and used again on every visit, so hookButtons() and
  // hover() add the same objects each time and unhover() can name the one to take off.
  menuClick_ = rt::listen([this](rt::Event&) { menuExit(); });
  gamesClick_ = rt::listen([this](rt::Event&) { callRoot("gamesUrl"); });
  hoverOver_ = rt::listen([this](rt::Event& e) {
    auto* button = dynamic_cast<rt::DisplayObject*>(e.currentTarget());
    callRoot("itemOverFun", {button ? rt::Value(button->shared_from_this()) : rt::Value()});
  });
}

SceneMechanics::~SceneMechanics() { removeListeners(); }

// ---- visits and the label guard

void SceneMechanics::enter(const SceneEntry& scene) {
  removeListeners();
  // A visit is still open here when the root moved on without one of the exits below. Its leave
  // step then runs now, before leave_ and label_ are overwritten with the new scene's.
  if (active_) endVisit();
  leave_ = scene.leave;
  label_ = scene.label;
  // A return to the same label gets a new number as well: a step bound in visit 4 stays silent in
  // visit 5.
  ++visit_;
  active_ = true;
  pointerButtons_ = scene.pointerButtons;
  // The more-games button joins the scene's own list, so applyCursorRule() brings back the system
  // pointer over it too.
  pointerButtons_.push_back(scene.moreGamesButton);
  // Dropped without calling its restore, since the thing carried belonged to the earlier visit.
  carry_.reset();
  if (root_->currentLabel() != label_)
    rt::log(std::string(kLog) + label_ + " entered while the root shows " + root_->currentLabel() +
            ": its steps will not run");

  // 1. The timeline stops here; the wipe plays.
  root_->stop();
  if (auto wipe = clip(WIPE_NAME)) {
    wipe->mouseEnabled = false;  // the wipe covers the screen but never takes a press
    wipe->mouseChildren = false;
    wipe->gotoAndPlay(scene.wipeFrame);
  }

  // 2. The cursor follows the pointer, visible, never taking a press. A
  // cursor still carrying something from an earlier screen starts idle.
  if (auto c = cursor()) {
    if (c->currentFrame() != IDLE_CURSOR_FRAME) {
      setCursorFrame(IDLE_CURSOR_FRAME);
      rt::Mouse::show();
    }
    c->mouseEnabled = false;
    c->mouseChildren = false;
    c->startDrag(true);
    c->setVisible(true);
  } else {
    rt::log(std::string(kLog) + scene.label + ": no " + CURSOR_NAME + " on the root");
  }

  // 3. Waiting positions and counters.
  if (scene.reset) rt::guard("scene reset", scene.reset);

  // 4. The opening step.
  if (scene.opening) after(scene.openingDelayMs, scene.opening);

  // 5. The stage listeners.
  rt::Stage* stage = root_->stage();
  if (!stage) {
    rt::log(std::string(kLog) + scene.label + ": the root is not on the stage, no listeners");
  } else {
    // Remembered so that removeListeners() can reach this same stage later, even if the root has
    // left it by then.
    stage_ = stage->self();
    const auto& l = scene.listeners;
    if (l.press) stage->addEventListener(rt::events::MOUSE_DOWN, press_ = wrapMouse(l.press));
    if (l.release) stage->addEventListener(rt::events::MOUSE_UP, release_ = wrapMouse(l.release));
    if (l.move) stage->addEventListener(rt::events::MOUSE_MOVE, move_ = wrapMouse(l.move));
    if (l.tick) {
      const uint64_t v = visit_;
      // Copied, because the entry is only borrowed for this call and the listener runs long after
      // it.
      auto fn = l.tick;
      tick_ = rt::listen([this, v, fn](rt::Event&) {
        if (isCurrent(v)) fn();
      });
      stage->addEventListener(rt::events::ENTER_FRAME, tick_);
    }
  }

  // 6. The menu and more-games buttons.
  hookButtons(scene);
}

// The flag alone is not enough: the root can change its label without an exit from here, and the
// scene's steps must fall silent then too.
bool SceneMechanics::onScene() const { return active_ && root_->currentLabel() == label_; }

void SceneMechanics::after(double ms, std::function<void()> step) {
  rt::Loop::current().setTimeout(ms, bound(std::move(step)));
}

std::function<void()> SceneMechanics::bound(std::function<void()> step) {
  // Visit and label are taken when bound() is called, not when the step runs, so the step belongs
  // to the visit that asked for it.
  const uint64_t v = visit_;
  const std::string label = label_;
  std::weak_ptr<int> life = life_;
  return [this, life, v, label, step = std::move(step)] {
    // The life_ test has to come first: the callback can outlast this object, and isCurrent()
    // would then be called on something already destroyed.
    if (life.expired() || !isCurrent(v) || !step) return;
    rt::guard(label.c_str(), step);
  };
}

void SceneMechanics::defineStep(const std::string& label, const std::string& name,
                                std::function<void(const rt::Args&)> step) {
  root_->defineMethod(name, [this, label, name, step = std::move(step)](const rt::Args& args) {
    // Compared at the time of the call, because SceneSet::attach() defines the steps of all scenes
    // up front. For another scene's label the step answers with an empty value and does nothing.
    if (label != label_ || !onScene()) return rt::Value();
    for (const auto& a : args) {
      // A clip that was on an earlier visit's frame is no longer on the root.
      auto caller = std::dynamic_pointer_cast<rt::DisplayObject>(a.toObject());
      if (a.isObject() && caller && !isInside(caller.get(), root_)) return rt::Value();
    }
    rt::guard(name.c_str(), [&] { step(args); });
    return rt::Value();
  });
}

// Ties the handler to the visit in which it is wrapped; an event that is not a MouseEvent is
// dropped.
rt::Listener SceneMechanics::wrapMouse(std::function<void(rt::MouseEvent&)> fn) {
  const uint64_t v = visit_;
  return rt::listen([this, v, fn = std::move(fn)](rt::Event& e) {
    auto* m = dynamic_cast<rt::MouseEvent*>(&e);
    if (m && isCurrent(v)) fn(*m);
  });
}

// These listeners sit on the buttons themselves, so the mask of removeListeners() does not cover
// them. A button that the scene lacks is passed over.
void SceneMechanics::hookButtons(const SceneEntry& scene) {
  if (auto menu = find(MENU_BUTTON_NAME)) {
    menu->addEventListener(rt::events::CLICK, menuClick_);
    menu->addEventListener(rt::events::ROLL_OVER, hoverOver_);
  }
  if (auto games = find(scene.moreGamesButton)) {
    games->addEventListener(rt::events::CLICK, gamesClick_);
    games->addEventListener(rt::events::ROLL_OVER, hoverOver_);
  }
}

// ---- exits

void SceneMechanics::endVisit() {
  // The flag goes off first, so onScene() is already false while the leave step runs. Emptying
  // leave_ before the call makes it run once, even if it should end the visit again itself.
  active_ = false;
  if (auto leave = std::exchange(leave_, {})) rt::guard("scene leave", leave);
}

void SceneMechanics::removeListeners(unsigned which) {
  auto stage = stage_.lock();
  auto off = [&](unsigned bit, const char* type, rt::Listener& l) {
    // Skips what the mask leaves out and what is already off, so repeated calls do nothing more.
    // With LISTEN_PRESS alone, a move listener stays on until a later call names it.
    if (!(which & bit) || !l) return;
    if (stage) stage->removeEventListener(type, l);
    l.reset();
  };
  off(LISTEN_PRESS, rt::events::MOUSE_DOWN, press_);
  off(LISTEN_RELEASE, rt::events::MOUSE_UP, release_);
  off(LISTEN_MOVE, rt::events::MOUSE_MOVE, move_);
  off(LISTEN_TICK, rt::events::ENTER_FRAME, tick_);
}

void SceneMechanics::menuExit() {
  sound("clicksound");
  removeListeners();
  stopChannel("watersoundChannel");
  stopChannel("timesoundChannel");
  callRoot("bg1soundChannel");
  endVisit();
  root_->gotoAndStop(MENU_LABEL);
}

void SceneMechanics::leaveTo(const std::string& label, unsigned listeners) {
  removeListeners(listeners);
  // Must come before the jump: if the jump led straight into enter() for the next screen, ending
  // the visit afterwards would close the new one.
  endVisit();
  root_->gotoAndStop(label);
}

// ---- finding things

std::shared_ptr<rt::DisplayObject> SceneMechanics::find(const std::string& path) const {
  return rt::childAt(*root_, path);
}

std::shared_ptr<rt::MovieClip> SceneMechanics::clip(const std::string& path) const {
  return std::dynamic_pointer_cast<rt::MovieClip>(find(path));
}

std::optional<rt::Value> SceneMechanics::callRoot(const std::string& function, const rt::Args& args) {
  return root_->call(function, args);
}

void SceneMechanics::stopChannel(const std::string& channel) { callRoot("stopChannel", {rt::Value(channel)}); }

// ---- the cursor

std::shared_ptr<rt::MovieClip> SceneMechanics::cursor() const { return clip(CURSOR_NAME); }

std::shared_ptr<rt::DisplayObject> SceneMechanics::hotSpot() const {
  auto c = cursor();
  return c ? c->getChildByName(HOT_SPOT_NAME) : nullptr;
}

int SceneMechanics::cursorFrame() const {
  auto c = cursor();
  // A missing cursor counts as idle, so carrying() is false without one.
  return c ? c->currentFrame() : IDLE_CURSOR_FRAME;
}

void SceneMechanics::setCursorFrame(int frame) {
  auto c = cursor();
  if (!c) return;
  // Worked out before the jump, while the old frame can still be read. Only a change to idle stops
  // the water sound; going from idle to idle sends nothing.
  const bool entersIdle = frame == IDLE_CURSOR_FRAME && c->currentFrame() != IDLE_CURSOR_FRAME;
  c->gotoAndStop(frame);
  if (entersIdle) stopChannel("watersoundChannel");
}

bool SceneMechanics::carrying() const {
  const int f = cursorFrame();
  // The idle and stroke frames mean an empty hand; any other frame counts as a load.
  return f != IDLE_CURSOR_FRAME && f != STROKE_CURSOR_FRAME;
}

bool SceneMechanics::hotSpotOver(const rt::DisplayObject* target) const {
  auto spot = hotSpot();
  if (!spot || !target) return false;
  // Compares bounding boxes, so overlapping corners count even where the drawings themselves do
  // not touch.
  return spot->getBounds(nullptr).intersects(target->getBounds(nullptr));
}

void SceneMechanics::applyCursorRule() {
  if (!onScene()) return;
  auto c = cursor();
  if (!c) return;
  bool overButton = false;
  for (const char* name : {MUSIC_SWITCH_NAME, EFFECTS_SWITCH_NAME, MENU_BUTTON_NAME})
    overButton = overButton || hotSpotOver(name);
  for (const auto& path : pointerButtons_) overButton = overButton || hotSpotOver(path);
  // A button wins over a load: the system pointer shows in place of the cursor clip. Away from the
  // buttons only a loaded cursor is switched back, and an idle one is left as it is.
  if (overButton) {
    c->setVisible(false);
    rt::Mouse::show();
  } else if (carrying()) {
    c->setVisible(true);
    rt::Mouse::hide();
  }
}

// ---- hotspots

void SceneMechanics::arm(rt::DisplayObject* hotspot, bool on) {
  if (auto* c = hotspot ? hotspot->asContainer() : nullptr) c->buttonMode = on;
}

// buttonMode is the only record of arming, so a hotspot armed by the art's own `button` or `arm`
// passes this test as well.
bool SceneMechanics::armed(const rt::DisplayObject* hotspot) {
  auto* c = dynamic_cast<const rt::Container*>(hotspot);
  return c && c->buttonMode;
}

void SceneMechanics::offer(const Hint& hint) {
  if (hint.clip.empty()) return;  // a step without a hint clip of its own
  auto h = clip(hint.clip);
  if (!h) {
    rt::log(std::string(kLog) + label_ + ": no hint clip " + hint.clip);
    return;
  }
  // A hotspot that comes back with its frame is a new, unarmed instance:
  // the frame first, the arming after.
  h->gotoAndStop(hint.frame);
  if (!hint.hotspot.empty()) arm(h->getChildByName(hint.hotspot).get());
}

bool SceneMechanics::pressedOn(const rt::Event& press, const std::string& path) const {
  auto o = find(path);
  return o && isInside(targetOf(press), o.get());
}

bool SceneMechanics::pressedArmed(const rt::Event& press, const std::string& path) const {
  auto o = find(path);
  return o && armed(o.get()) && isInside(targetOf(press), o.get());
}

// ---- pick-up and drop

void SceneMechanics::pickUp(const Carry& carry) {
  // A release that never came (the pointer let go outside the window) leaves
  // the earlier thing in the hand: it goes back to its place first, so that
  // it can be taken again and the scene can still finish.
  if (carry_) {
    // Copied and cleared before restore runs, so that a restore which picks something up does not
    // find the old load again. snapBack() keeps the same order.
    const Carry earlier = *carry_;
    carry_.reset();
    if (earlier.restore) earlier.restore();
    offer(earlier.step);
  }
  sound("clicksound");
  rt::Mouse::hide();
  setCursorFrame(carry.frame);
  if (auto c = cursor()) c->setVisible(true);
  if (carry.take) carry.take();
  if (auto h = clip(carry.step.clip)) h->gotoAndStop(carry.pointFrame);
  // Recorded last, so carry_ is still empty while take runs.
  carry_ = carry;
}

int SceneMechanics::drop(const Drop& d) {
  // Targets are tried in order and the first free one under the hot spot wins: with 0 and 1 both
  // under it and 0 taken, the answer is 1.
  for (size_t i = 0; i < d.targets.size(); ++i) {
    if (d.free && !d.free(i)) continue;
    if (!hotSpotOver(d.targets[i])) continue;
    sound(d.sound);
    // With keepLoad the cursor and carry_ stay, so the same load can go on to another target.
    // Otherwise the load is forgotten without its restore, as it has arrived and needs no way
    // back.
    if (!d.keepLoad) {
      setCursorFrame(IDLE_CURSOR_FRAME);
      rt::Mouse::show();
      if (carry_)
        if (auto h = clip(carry_->step.clip)) h->gotoAndStop(1);
      carry_.reset();
    }
    // Runs after the hand has been emptied, so it may offer or pick up the next thing at once;
    // under keepLoad the hand is still full.
    if (d.placed) d.placed(i);
    return static_cast<int>(i);
  }
  // Without snapBackOnMiss a miss changes nothing, and the load stays in the hand.
  if (d.snapBackOnMiss) snapBack();
  return -1;
}

void SceneMechanics::snapBack() {
  sound("wrongsound");
  setCursorFrame(IDLE_CURSOR_FRAME);
  rt::Mouse::show();
  // With nothing recorded, the sound and the return to the idle cursor are all that happens.
  if (!carry_) return;
  const Carry back = *carry_;
  carry_.reset();
  if (back.restore) back.restore();
  offer(back.step);
}

// ---- the stroke

void SceneMechanics::offerStroke(StrokeGesture& s, const StrokeGuide& g, int strokeFrame) {
  s.reset();
  setCursorFrame(g.cursorFrame);
  // The frame chosen here decides what the finished stroke does: strokeMove() runs first for frame
  // 2 and second for frame 3.
  if (auto guide = clip(g.guide)) guide->gotoAndStop(strokeFrame);
}

void SceneMechanics::strokePress(StrokeGesture& s, const StrokeGuide& g) { s.press(cursorFrame() == g.cursorFrame); }

bool SceneMechanics::strokeMove(StrokeGesture& s, const StrokeGuide& g) {
  auto guide = clip(g.guide);
  const bool inFrame = cursorFrame() == g.cursorFrame;
  const bool overStart = guide && hotSpotOver(guide->getChildByName(STROKE_START_NAME).get());
  const bool overEnd = guide && hotSpotOver(guide->getChildByName(STROKE_END_NAME).get());
  if (!s.move(inFrame, overStart, overEnd)) return false;
  // Saved before the guide goes back to frame 1. The copy also keeps the two actions apart: a
  // first() that offers the stroke of frame 3 does not set off second() in the same move.
  const int shown = guide ? guide->currentFrame() : 0;
  // Everything is put back before the action runs, so that the action may
  // offer the next stroke at once.
  if (guide) guide->gotoAndStop(1);
  s.reset();
  if (g.idleAfter) {
    sound("rollsound");
    setCursorFrame(IDLE_CURSOR_FRAME);
    rt::Mouse::show();
  }
  if (shown == 2 && g.first) g.first();
  if (shown == 3 && g.second) g.second();
  return true;
}

void SceneMechanics::strokeRelease(StrokeGesture& s, const StrokeGuide& g) {
  s.release(cursorFrame() == g.cursorFrame);
}

// ---- bubbles and the celebration

void SceneMechanics::ask(const std::string& bubble, const std::string& frameOrLabel) {
  auto b = clip(bubble);
  if (!b) {
    rt::log(std::string(kLog) + label_ + ": no bubble " + bubble);
    return;
  }
  b->gotoAndStop(frameOrLabel);
  popIn(b);
}

void SceneMechanics::satisfied(const std::string& bubble) {
  if (auto b = find(bubble)) popOut(b);
}

void SceneMechanics::hideBubble(const std::string& bubble) {
  if (auto b = clip(bubble)) b->gotoAndStop(BUBBLE_HIDDEN_LABEL);
}

bool SceneMechanics::bubbleShows(const std::string& bubble, const std::string& label) const {
  auto b = clip(bubble);
  return b && b->currentFrameLabel() == label;
}

void SceneMechanics::celebrate() {
  if (auto star = clip(CELEBRATION_NAME)) star->gotoAndPlay(2);
}

// ---- repeated taps and next buttons

bool SceneMechanics::tap(const TapStep& step, const rt::Event& press) {
  auto target = find(step.target);
  if (!target || !pressedOn(press, step.target)) return false;
  // With targetFrame 0 the target has to be armed. Any other value must equal the frame it shows,
  // and arming is not asked for: with 3, a press while frame 2 shows is not counted.
  if (step.targetFrame == 0) {
    if (!armed(target.get())) return false;
  } else {
    auto c = std::dynamic_pointer_cast<rt::MovieClip>(target);
    if (!c || c->currentFrame() != step.targetFrame) return false;
  }
  sound(step.sound);
  // Each counted tap moves the bar and the animation on by one frame; either may be missing.
  if (auto bar = clip(step.bar)) bar->nextFrame();
  if (auto anim = clip(step.animation)) anim->nextFrame();
  return true;
}

bool SceneMechanics::pressNext(const NextButton& next, const rt::Event& press) {
  if (!pressedArmed(press, next.button)) return false;
  sound("clicksound");
  if (next.disarm) arm(find(next.button).get(), false);
  removeListeners();
  // Set before the jump, so the next screen finds the values on arrival. An unknown field is
  // logged and does not hold up the jump.
  for (const auto& [field, value] : next.fields)
    if (!root_->setProperty(field, value)) rt::log(std::string(kLog) + "the root has no field " + field);
  endVisit();
  root_->gotoAndStop(next.label);
  return true;
}

void SceneMechanics::hover(const std::string& path) {
  if (auto b = find(path)) b->addEventListener(rt::events::ROLL_OVER, hoverOver_);
}

void SceneMechanics::unhover(const std::string& path) {
  // Takes off the feedback that hookButtons() gave as well, since it is the same listener object.
  if (auto b = find(path)) b->removeEventListener(rt::events::ROLL_OVER, hoverOver_);
}

}  // namespace ovrilla
