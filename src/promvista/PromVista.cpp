#include "promvista/PromVista.h"

#include "runtime/core/Log.h"

namespace ovrilla {
namespace {
struct State {
  std::string key;
  bool started = false;
  rt::EventDispatcher dispatcher;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void PromVista::init(const std::string& gameKey) { state().key = gameKey; }

void PromVista::initByEvent() {
  if (state().started) return;
  state().started = true;
  rt::log("[PROMVISTA] started");
}

void PromVista::showMoreGamesApp(const std::shared_ptr<rt::DisplayObject>& over) {
  (void)over;
  rt::log("[PROMVISTA] the more-games screen is not part of this build yet");
}

rt::EventDispatcher& PromVista::DISPACHER() { return state().dispatcher; }
const std::string& PromVista::gameKey() { return state().key; }
bool PromVista::started() { return state().started; }

void PromVista::resetForTests() {
  state().key.clear();
  state().started = false;
}

}  // namespace ovrilla
