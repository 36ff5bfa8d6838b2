// Runs arbitrary text as a consent definitions document: parse, a few ticks,
// a press on every element shown, more ticks. Nothing may escape or crash.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "privacy/script/CtrlEU.h"
#include "privacy/script/MemoryConsentHost.h"
#include "privacy/script/RecordingElements.h"
#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  std::string doc(reinterpret_cast<const char*>(data), size);
  ovrilla::MemoryConsentHost host;
  ovrilla::RecordingElementFactory factory;
  auto stage = std::make_shared<rt::Stage>();
  auto ctrl = std::make_shared<ovrilla::CtrlEU>(host, factory, false);
  stage->addChild(ctrl);
  try {
    ctrl->parse(doc);
    for (int k = 0; k < 3; ++k) stage->broadcast(rt::events::ENTER_FRAME);
    for (const auto& name : ctrl->registeredNames()) {
      if (auto el = ctrl->element(name)) {
        rt::Event e(rt::events::MOUSE_DOWN);
        el->dispatchEvent(e);
      }
    }
    for (int k = 0; k < 3; ++k) stage->broadcast(rt::events::ENTER_FRAME);
    rt::Event press(rt::events::MOUSE_DOWN);
    ctrl->btnMainConsent->dispatchEvent(press);
    stage->broadcast(rt::events::ENTER_FRAME);
  } catch (const std::exception&) {
    std::abort();  // the interpreter catches its own failures
  }
  return 0;
}
