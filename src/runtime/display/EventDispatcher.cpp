/*
 * Keeps the listeners of each type sorted by priority and walks an event through the chain of
 * parents. Dispatching calls invokeListeners once per node and phase, on a copy of the list.
 * Entries are shared between list and copy, so removal both erases an entry and marks it, and a
 * pass under way sees the mark.
 */
#include "runtime/display/EventDispatcher.h"

#include <algorithm>

#include "runtime/core/Guard.h"

namespace rt {

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListener(const std::string& type, const Listener& listener, bool useCapture,
                                       int priority) {
  if (!listener) return;
  auto& list = listeners_[type];
  // Sameness is judged by handle, not by what the function does. Adding a handle again with
  // another priority leaves the first priority in place.
  for (auto& e : list)
    if (e->fn == listener && e->capture == useCapture) return;
  auto entry = std::make_shared<Entry>(Entry{listener, useCapture, priority, nextOrder_++});
  // Higher priority first; equal priority in order of addition.
  auto pos = std::find_if(list.begin(), list.end(), [&](auto& e) { return e->priority < priority; });
  list.insert(pos, entry);
}

Listener EventDispatcher::on(const std::string& type, ListenerFn fn, bool useCapture, int priority) {
  // Each call makes a new handle, so registering the same function twice runs it twice.
  auto l = listen(std::move(fn));
  addEventListener(type, l, useCapture, priority);
  return l;
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener, bool useCapture) {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return;
  auto& list = it->second;
  for (auto e = list.begin(); e != list.end(); ++e) {
    if ((*e)->fn == listener && (*e)->capture == useCapture) {
      (*e)->removed = true;
      // The erase invalidates the iterator, so the loop must end here; addEventListener admits no
      // second match.
      list.erase(e);
      break;
    }
  }
  if (list.empty()) listeners_.erase(it);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  auto it = listeners_.find(type);
  return it != listeners_.end() && !it->second.empty();
}

void EventDispatcher::removeAllListeners() {
  for (auto& [type, list] : listeners_)
    for (auto& e : list) e->removed = true;
  listeners_.clear();
}

void EventDispatcher::invokeListeners(Event& e, bool capturePhase) {
  auto it = listeners_.find(e.type());
  if (it == listeners_.end()) return;
  // The map is not used after this copy, so a listener may add, remove or clear freely.
  auto snapshot = it->second;  // listeners added now wait for the next pass
  e.currentTarget_ = this;
  for (auto& entry : snapshot) {
    if (entry->removed || entry->capture != capturePhase) continue;
    Listener fn = entry->fn;
    guard(e.type().c_str(), [&] { (*fn)(e); });
    if (e.stopNow_) break;
  }
}

bool EventDispatcher::dispatchEvent(Event& e) {
  e.target_ = this;
  e.stop_ = e.stopNow_ = false;
  std::vector<EventDispatcher*> chain;  // parents, nearest first
  // For a button in a panel on the stage this gives panel, stage. Capture walks it backwards,
  // bubbling forwards.
  for (auto* p = eventParent(); p; p = p->eventParent()) chain.push_back(p);

  // Keep every node of the chain alive while listeners run: a listener may
  // remove any of them from the tree.
  std::vector<std::shared_ptr<void>> keep;
  keep.reserve(chain.size() + 1);
  // May be nullptr for a dispatcher that is not a display object; its owner must then keep it
  // alive.
  keep.push_back(keepAlive());
  for (auto* p : chain) keep.push_back(p->keepAlive());

  e.phase_ = EventPhase::Capturing;
  for (auto it = chain.rbegin(); it != chain.rend() && !e.stop_; ++it) (*it)->invokeListeners(e, true);
  if (!e.stop_) {
    // Capture listeners belong to the capture phase only, never to the target.
    e.phase_ = EventPhase::AtTarget;
    invokeListeners(e, false);
  }
  // Only this part depends on the bubbles flag; capture listeners on ancestors have run either
  // way.
  if (e.bubbles_) {
    e.phase_ = EventPhase::Bubbling;
    for (auto* p : chain) {
      if (e.stop_) break;
      p->invokeListeners(e, false);
    }
  }
  e.phase_ = EventPhase::None;
  e.currentTarget_ = nullptr;
  return !e.prevented_;
}

}  // namespace rt
