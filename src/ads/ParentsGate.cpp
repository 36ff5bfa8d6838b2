/*
 * Holds an action back until a sum on a panel over the stage is solved, then runs one of two
 * callbacks. openUrl screens the address and wraps it in callbacks for ask, which builds a panel,
 * lays it on the stage and remembers it. Presses on the task reach checkAnswer and the close key
 * reaches refuse; both end in finish, which takes the panel down before it runs the matching
 * callback. The opener, the override and the panel on screen are statics shared by all calls, the
 * last one held weakly so that it never keeps a panel alive.
 */
#include "ads/ParentsGate.h"

#include <algorithm>

#include "privacy/elements/PubParentsTask.h"
#include "runtime/config/Config.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/net/Url.h"
#include "runtime/platform/OpenUrl.h"

namespace ovrilla {

namespace {

ParentsGate::Opener& opener() {
  static ParentsGate::Opener o = [](const std::string& url) { return rt::platform::openUrl(url); };
  return o;
}

std::optional<bool>& enabledOverride() {
  static std::optional<bool> on;
  return on;
}

std::weak_ptr<ParentsGate>& shown() {
  static std::weak_ptr<ParentsGate> g;
  return g;
}

void log(const std::string& line) { rt::log(std::string(ParentsGate::LOG_PREFIX) + line); }

}  // namespace

void ParentsGate::setOpener(Opener o) {
  // An empty function brings the platform's opener back, so opener() can be called without a
  // check.
  opener() = o ? std::move(o) : [](const std::string& url) { return rt::platform::openUrl(url); };
}

bool ParentsGate::enabled() {
  if (enabledOverride()) return *enabledOverride();
  return rt::config::Config::current().parentsGate;
}

void ParentsGate::overrideEnabled(std::optional<bool> on) { enabledOverride() = on; }

std::shared_ptr<ParentsGate> ParentsGate::current() { return shown().lock(); }

void ParentsGate::ask(std::function<void()> onSolved, std::function<void()> onRefused) {
  if (!enabled()) {
    if (onSolved) onSolved();
    return;
  }
  rt::Stage* stage = rt::Stage::current();
  if (!stage) {
    log("no stage to ask on; staying in the game");
    if (onRefused) onRefused();
    return;
  }
  // One gate at a time: the earlier request ends unanswered.
  if (auto earlier = current()) earlier->refuse();
  auto gate = std::make_shared<ParentsGate>();
  gate->onSolved_ = std::move(onSolved);
  gate->onRefused_ = std::move(onRefused);
  gate->build();
  stage->addChild(gate);
  shown() = gate;
  log("asking a grown-up");
}

bool ParentsGate::openUrl(const std::string& url) {
  // An address with nothing to open is turned down before the gate, so nobody solves a task for
  // nothing.
  if (rt::platform::addressToOpen(url).empty()) {
    log("refusing to open '" + rt::net::forLog(url) + "'");
    return false;
  }
  if (!enabled()) return opener()(url);
  // ask makes the same check but returns nothing; it is repeated here so that the caller gets
  // false.
  if (!rt::Stage::current()) {
    log("no stage to ask on; not opening " + rt::net::forLog(url));
    return false;
  }
  // Both callbacks run after this call has returned, so each keeps its own copy of url. The
  // opener's result is dropped there: true means only that the gate is up.
  ask([url] { opener()(url); }, [url] { log("not opening " + rt::net::forLog(url)); });
  return true;
}

ParentsGate::ParentsGate() { name = NAME; }

ParentsGate::~ParentsGate() {
  // The listener holds a bare this, and the task is shared and may outlive the gate.
  if (task_ && task_->mc && onPress_) task_->mc->removeEventListener(rt::events::MOUSE_DOWN, onPress_);
}

void ParentsGate::build() {
  auto& factory = rt::SymbolFactory::instance();
  if (factory.library() && factory.library()->find(SYMBOL)) art_ = factory.createClip(SYMBOL);
  if (!art_) {
    log(std::string("no art ") + SYMBOL + "; the task is shown alone");
    art_ = std::make_shared<rt::Container>();
  }
  art_->name = "art";
  addChild(art_);
  task_ = std::make_shared<PubParentsTask>();
  task_->name = "task";
  task_->setVersion(TASK_VERSION);
  task_->setPosition(TASK_X, TASK_Y);
  // Above the cover, below the badge and the close key.
  art_->addChildAt(task_, std::min(1, art_->numChildren()));
  // The task checks the pressed answer first; this runs after it.
  if (task_->mc) onPress_ = task_->mc->on(rt::events::MOUSE_DOWN, [this](rt::Event&) { checkAnswer(); });
  if (auto close = art_->getChildByName("btnClose")) {
    if (auto* c = close->asContainer()) {
      c->buttonMode = true;
      c->mouseChildren = false;
    }
    onClose_ = close->on(rt::events::CLICK, [this](rt::Event&) { refuse(); });
  }
}

rt::Value ParentsGate::getProperty(const std::string& n) const {
  // The art's children read as the gate's own (parentsGate.btnClose).
  if (n != "art" && art_)
    if (auto child = art_->getChildByName(n)) return rt::Value(std::static_pointer_cast<rt::Object>(child));
  return Container::getProperty(n);
}

// Reads the state the task has just set for this press: 1 and 3 end the gate, while 2 leaves it up
// for another try. Any other state changes nothing.
void ParentsGate::checkAnswer() {
  if (done_ || !task_) return;
  if (task_->state == 1) {
    log("solved");
    finish(true);
  } else if (task_->state == 3) {
    log("failed; staying in the game");
    finish(false);
  } else if (task_->state == 2) {
    log("wrong answer; a new task");
  }
}

void ParentsGate::refuse() {
  if (done_) return;
  log("closed; staying in the game");
  finish(false);
}

// The order matters. done_ is set first so that a late press or refusal is ignored, and keep holds
// the gate alive once the stage lets go of it. The callback is moved out and run last, when the
// panel is gone and current() no longer finds it, so it may ask for a new gate.
void ParentsGate::finish(bool solved) {
  done_ = true;
  auto keep = std::static_pointer_cast<ParentsGate>(shared_from_this());
  if (shown().lock() == keep) shown().reset();
  if (parent()) removeFromParent();
  auto next = solved ? std::move(onSolved_) : std::move(onRefused_);
  onSolved_ = nullptr;
  onRefused_ = nullptr;
  if (next) rt::guard("ParentsGate", [&] { next(); });
}

}  // namespace ovrilla
