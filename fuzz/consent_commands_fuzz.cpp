// Runs arbitrary text as a command text of a popup that holds one element of
// every kind, with a few global values set: assignments, conditions, word
// evaluation, property paths and static commands. Nothing may escape or crash.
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

namespace {
const char* kPopup =
    "popup_group{ popup_a:{ ctrl_a:{ onStart:'int_x=1;' } pic_a:{ x:'1' } vec_a:{ y:'2' } txt_a:{ text:'hi' } "
    "btn_a:{ text:'ok' } scroll_a:{ x:'0' } prtask_a:{ version:'1' } agebtns9_a:{ x:'0' } agebtns20_a:{ x:'0' } } "
    "popup_b:{ btn_b:{ text:'b' } } }";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  std::string commands(reinterpret_cast<const char*>(data), size);
  ovrilla::MemoryConsentHost host;
  ovrilla::RecordingElementFactory factory;
  auto stage = std::make_shared<rt::Stage>();
  auto ctrl = std::make_shared<ovrilla::CtrlEU>(host, factory, false);
  stage->addChild(ctrl);
  try {
    ctrl->parse(kPopup);
    host.setValue("int_age", int64_t(7));
    host.setValue("str_country", std::string("DE"));
    host.setValue("num_share", 0.5);
    ctrl->parseCmdList(commands);
    stage->broadcast(rt::events::ENTER_FRAME);
    ctrl->parseCmdList(commands);
  } catch (const std::exception&) {
    std::abort();  // the interpreter catches its own failures
  }
  return 0;
}
