#pragma once
// Application-level events: activate, deactivate, exiting and keys. The back
// key's default is to close the application; a listener that calls
// preventDefault() keeps it open. exit() asks the application to quit after
// the current frame.
#include <functional>

#include "runtime/display/EventDispatcher.h"

namespace rt {

class NativeApp : public EventDispatcher {
 public:
  static NativeApp& instance();

  bool active() const { return active_; }
  void setActive(bool a);
  // Delivers a key to the stage and to this dispatcher; returns true when
  // some listener prevented the default.
  bool deliverKey(const std::string& key, int keyCode = 0);
  // Sends exiting (cancelable) and, unless prevented, requests the exit.
  void requestClose();
  void exit(int code = 0);
  bool exitRequested() const { return exitRequested_; }
  int exitCode() const { return exitCode_; }
  void resetForTests();

 private:
  bool active_ = true;
  bool exitRequested_ = false;
  int exitCode_ = 0;
};

}  // namespace rt
