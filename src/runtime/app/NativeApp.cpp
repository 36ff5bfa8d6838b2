/*
 * Keeps the application's active state and exit request, and tells listeners about both. Quitting
 * passes from deliverKey() to requestClose() to exit(), which only records the request and its
 * code.
 */
#include "runtime/app/NativeApp.h"

#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"

namespace rt {

NativeApp& NativeApp::instance() {
  static NativeApp a;
  return a;
}

void NativeApp::setActive(bool a) {
  // Repeated calls with the same state send no second event.
  if (a == active_) return;
  active_ = a;
  Event e(a ? events::ACTIVATE : events::DEACTIVATE);
  dispatchEvent(e);
  if (Stage* st = Stage::current()) {
    Event se(a ? events::ACTIVATE : events::DEACTIVATE);
    st->dispatchEvent(se);
  }
}

bool NativeApp::deliverKey(const std::string& key, int keyCode) {
  bool prevented = false;
  if (Stage* st = Stage::current()) {
    KeyboardEvent e(events::KEY_DOWN, key, keyCode);
    st->dispatchEvent(e);
    prevented = e.isDefaultPrevented();
  }
  // Sent even if a stage listener prevented the first event; either one can keep "back" from
  // closing the application.
  KeyboardEvent e(events::KEY_DOWN, key, keyCode);
  dispatchEvent(e);
  prevented = prevented || e.isDefaultPrevented();
  if (key == "back" && !prevented) {
    log("[runtime] back key: closing the application");
    requestClose();
  }
  return prevented;
}

void NativeApp::requestClose() {
  Event e(events::EXITING, false, true);
  dispatchEvent(e);
  if (!e.isDefaultPrevented()) exit(0);
}

void NativeApp::exit(int code) {
  exitRequested_ = true;
  exitCode_ = code;
}

void NativeApp::resetForTests() {
  removeAllListeners();
  active_ = true;
  exitRequested_ = false;
  exitCode_ = 0;
}

}  // namespace rt
