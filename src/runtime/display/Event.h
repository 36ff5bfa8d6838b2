/*
 * Carries the state of one dispatch between the dispatcher and the listeners. EventDispatcher, as
 * a friend, writes the target, current target and phase; listeners read them and answer by setting
 * flags, which the dispatcher checks between calls. One object is passed by reference the whole
 * way, so what one listener sets the next one sees. The subclasses add pointer or key data and fix
 * which flow their events take.
 */
#pragma once
// Events in the familiar display-list model: a type name, a target, the
// phase of the flow (capture, at target, bubble) and the three controls
// stopPropagation, stopImmediatePropagation and preventDefault.
#include <memory>
#include <string>

namespace rt {

class EventDispatcher;

namespace events {
// Listeners are looked up by the text of these names, so spelling and case must match exactly;
// other strings work as types too.
inline constexpr const char* ENTER_FRAME = "enterFrame";
inline constexpr const char* EXIT_FRAME = "exitFrame";
inline constexpr const char* ADDED = "added";
inline constexpr const char* REMOVED = "removed";
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
inline constexpr const char* COMPLETE = "complete";
inline constexpr const char* MOUSE_DOWN = "mouseDown";
inline constexpr const char* MOUSE_UP = "mouseUp";
inline constexpr const char* MOUSE_MOVE = "mouseMove";
inline constexpr const char* CLICK = "click";
inline constexpr const char* ROLL_OVER = "rollOver";
inline constexpr const char* ROLL_OUT = "rollOut";
inline constexpr const char* MOUSE_OVER = "mouseOver";
inline constexpr const char* MOUSE_OUT = "mouseOut";
inline constexpr const char* ACTIVATE = "activate";
inline constexpr const char* DEACTIVATE = "deactivate";
inline constexpr const char* EXITING = "exiting";
inline constexpr const char* KEY_DOWN = "keyDown";
inline constexpr const char* KEY_UP = "keyUp";
inline constexpr const char* NETWORK_CHANGE = "networkChange";
inline constexpr const char* TIMER = "timer";
inline constexpr const char* TIMER_COMPLETE = "timerComplete";
}  // namespace events

// None is the phase before a dispatch begins and again after it ends.
enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

class Event {
 public:
  // With the defaults, ancestors hear the event only through capture listeners, and preventDefault
  // has no effect.
  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  // Being virtual, it also lets a listener that receives an Event& use dynamic_cast to reach a
  // subclass.
  virtual ~Event() = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }
  EventPhase phase() const { return phase_; }
  // Does not own the object. It stays set after the dispatch, while currentTarget goes back to
  // nullptr.
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }

  // Other listeners on the current node still run; only the nodes after it are skipped.
  void stopPropagation() { stop_ = true; }
  // Both flags are needed: the walk over nodes tests stop_, the loop over one node's listeners
  // tests stopNow_.
  void stopImmediatePropagation() { stop_ = stopNow_ = true; }
  void preventDefault() {
    // On an event that is not cancelable the call is ignored, so dispatchEvent still returns true.
    if (cancelable_) prevented_ = true;
  }
  bool isDefaultPrevented() const { return prevented_; }
  bool propagationStopped() const { return stop_; }
  bool immediateStopped() const { return stopNow_; }

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_, cancelable_;
  EventPhase phase_ = EventPhase::None;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  bool stop_ = false, stopNow_ = false, prevented_ = false;
};

class DisplayObject;

// Pointer events from the mouse or a single touch, with stage coordinates.
class MouseEvent : public Event {
 public:
  // Pointer events are created as not cancelable; whether they bubble is the sender's choice.
  MouseEvent(std::string type, bool bubbles, double stageX, double stageY)
      : Event(std::move(type), bubbles, false), stageX(stageX), stageY(stageY) {}
  double stageX, stageY;
  // Target-relative point, filled for each listener's currentTarget.
  double localX() const;
  double localY() const;
  // Not a constructor argument, like buttonDown below, so the sender sets it before dispatching if
  // listeners need it.
  DisplayObject* relatedObject = nullptr;
  bool buttonDown = false;
};

// Keys by name: "back", "menu", "search", or a key's own name ("a", "space").
class KeyboardEvent : public Event {
 public:
  // Key events bubble and are cancelable, so an ancestor's listener can still prevent the default,
  // and the sender learns of it from dispatchEvent's result.
  KeyboardEvent(std::string type, std::string key, int keyCode = 0)
      : Event(std::move(type), true, true), key(std::move(key)), keyCode(keyCode) {}
  std::string key;
  int keyCode;
};

}  // namespace rt
