#pragma once
// Listener registration and the event flow. A listener is a shared function
// object: adding the same one twice for the same type and phase has no effect,
// and removing takes the same handle.
//
//   auto onClick = rt::listen([](rt::Event& e) { ... });
//   button->addEventListener(rt::events::CLICK, onClick);
//
// For display objects the flow runs capture (stage down to the parent),
// target, then bubble (parent up to the stage); the chain is collected before
// any listener runs. Listeners added to a node while it is being processed are
// not called in that pass; listeners removed during it are no longer called.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Event.h"

namespace rt {

using ListenerFn = std::function<void(Event&)>;
using Listener = std::shared_ptr<ListenerFn>;

inline Listener listen(ListenerFn fn) { return std::make_shared<ListenerFn>(std::move(fn)); }

class EventDispatcher {
 public:
  virtual ~EventDispatcher();

  void addEventListener(const std::string& type, const Listener& listener, bool useCapture = false,
                        int priority = 0);
  // Convenience: wraps fn and returns the handle for removal.
  Listener on(const std::string& type, ListenerFn fn, bool useCapture = false, int priority = 0);
  void removeEventListener(const std::string& type, const Listener& listener, bool useCapture = false);
  bool hasEventListener(const std::string& type) const;
  void removeAllListeners();

  // Dispatches e with this as target. Returns false when the default was prevented.
  bool dispatchEvent(Event& e);
  bool dispatchEvent(const std::string& type) {
    Event e(type);
    return dispatchEvent(e);
  }

 protected:
  // The parent in the event flow; only display objects have one.
  virtual EventDispatcher* eventParent() const { return nullptr; }
  // A strong reference that keeps this node alive during a dispatch.
  virtual std::shared_ptr<void> keepAlive() { return nullptr; }
  // Runs the listeners of this node for the event's current phase.
  void invokeListeners(Event& e, bool capturePhase);

 private:
  struct Entry {
    Listener fn;
    bool capture;
    int priority;
    uint64_t order;
    bool removed = false;
  };
  std::map<std::string, std::vector<std::shared_ptr<Entry>>> listeners_;
  uint64_t nextOrder_ = 0;
};

}  // namespace rt
