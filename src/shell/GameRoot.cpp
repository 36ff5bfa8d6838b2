/*
 * Sends an arrival at a frame to the screen or scene that owns it, and gives them what they share:
 * lookups by name, sound effects, hover feedback, timed steps and ad breaks. The constructor binds
 * the fields; prepare then builds the sound, the mechanics and the screens and hooks up the frame
 * scripts, so calls that use these have to come after it. visit_ counts arrivals, which lets a
 * late step tell whether its own visit is still going on. An arrival also has the likely next
 * screens drawn ahead.
 */
#include "shell/GameRoot.h"

#include <algorithm>
#include <cmath>

#include "ads/AdController.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/display/RasterWarmup.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/display/Stage.h"
#include "runtime/sound/SoundSystem.h"
#include "localization/LocalizationGAMETITLE.h"
#include "promvista/PromVista.h"
#include "runtime/text/TextField.h"
#include "scenes/Scene.h"
#include "scenes/mechanics/SceneMechanics.h"
#include "shell/boot/BootUp.h"
#include "shell/leave/LeaveUi.h"
#include "shell/screens/Screens.h"
#include "shell/sound/SoundControl.h"

namespace ovrilla {

namespace {
constexpr double kDrawAheadDelayMs = 100;
}  // namespace

void GameRoot::registerClass() { rt::SymbolFactory::instance().registerClass<GameRoot>(kSymbol); }

GameRoot::GameRoot() {
  using Access = rt::PropertyBindings::Access;
  bindProperty("levelNum", levelNum);
  bindProperty("checkNum1", checkNum1);
  bindProperty("fireNum", fireNum);
  bindProperty("admobAdsCounter", admobAdsCounter);
  bindProperty("preloaderActive", preloaderActive);
  bindProperty("PromVistaOutClick", PromVistaOutClick);
  // Made before the three bindings below, which reach into it.
  preloader_ = std::make_unique<Preloader>(*this);
  bindProperty("interstitialSkip", preloader_->interstitialSkip, Access::ReadOnly);
  bindProperty("frameLoaded", preloader_->frameLoaded, Access::ReadOnly);
  bindProperty("percentage", preloader_->percentage, Access::ReadOnly);
  // Looked up through a function because the ad controller and the leave overlay are set after
  // construction; while one is null its name reads as an empty value.
  bindProperty("adMob", [this] { return adMob ? rt::Value(std::static_pointer_cast<rt::Object>(adMob)) : rt::Value(); });
  bindProperty("leaveui",
               [this] { return leaveui_ ? rt::Value(std::static_pointer_cast<rt::Object>(leaveui_)) : rt::Value(); });
  // shared_from_this() works only once a shared_ptr owns the root, which is not yet so in the
  // constructor. Inside the function it runs at lookup time.
  bindProperty("rt", [this] { return rt::Value(shared_from_this()); });
}

// Defined here, where the screen, sound and scene types are complete; the header only
// forward-declares them, and a unique_ptr needs the full type to delete its object.
GameRoot::~GameRoot() = default;

void GameRoot::prepare() {
  // The order matters: the sound control takes its scene sounds from scenes_, and defineMethods
  // asks the sound control for its effect names. fireNum goes in as a function, so the sound
  // control reads the current value and not the one from startup.
  scenes_ = std::make_unique<SceneSet>();
  sounds_ = std::make_unique<SoundControl>(*this, [this] { return fireNum; }, scenes_->sounds());
  mechanics_ = std::make_unique<SceneMechanics>(*this);
  scenes_->attach(*this);
  hoverListener_ = rt::listen([this](rt::Event& e) { itemOverFun(e); });
  defineMethods();
  screens_["startpage"] = std::make_unique<Title>(*this);
  screens_["menupage1"] = std::make_unique<LevelSelect>(*this);
  screens_["endpage"] = std::make_unique<EndScreen>(*this);
  screens_["empty"] = std::make_unique<ReplayGate>(*this);
  auto at = [this](const std::string& label, std::function<void()> arrive) {
    int f = frameOfLabel(label);
    // A label the art lacks is logged and gets no script; the other screens still work.
    if (f < 1) {
      rt::log("[GameRoot] the art has no frame \"" + label + "\"");
      return;
    }
    addFrameScript(f, [this, arrive] {
      // Counted before arrive(), so that steps the screen sets while arriving carry the new
      // visit's number.
      ++visit_;
      arrive();
    });
  };
  addFrameScript(1, [this] {
    preloader_->arrive();
    drawAhead("");
  });
  for (auto& [label, screen] : screens_)
    at(label, [this, name = label, s = screen.get()] {
      // The plain pointer stays good because screens_ owns the screen and lives as long as the
      // root.
      s->arrive();
      drawAhead(name);
    });
  for (const std::string& scene : scenes_->labels())
    at(scene, [this, scene] {
      sceneArrive();
      drawAhead(scene);
    });
}

std::vector<std::string> GameRoot::screensAfter(const std::string& label) const {
  // The replay gate passes on to the level select at once when it shows
  // no ad, so the level select is warmed with it.
  static const std::map<std::string, std::vector<std::string>> kMayFollow = {
      {"", {"startpage"}},
      {"startpage", {"menupage1"}},
      {"page2", {"page3"}},
      {"page4", {"page5"}},
      {"page5", {"empty", "menupage1"}},
      {"page1", {"page6"}},
      {"page6", {"endpage"}},
      {"empty", {"menupage1"}},
      {"endpage", {"startpage", "menupage1"}},
  };
  if (label == "menupage1") {
    // The levels open to the child, the newest first.
    const char* const levels[] = {"page2", "page3", "page1"};
    std::vector<std::string> next;
    // levelNum 1 gives page3, then page2. The clamp keeps the index inside the three entries:
    // levelNum 3, set when the last level ends, counts as 2 and gives page1, page3, page2.
    for (int i = std::clamp(levelNum, 0, 2); i >= 0; --i) next.push_back(levels[i]);
    return next;
  }
  // The tent scene's first half ends level 1 at the replay gate, its
  // second half goes on to the fishing.
  if (label == "page3") return checkNum1 == 1 ? std::vector<std::string>{"page4"}
                                              : std::vector<std::string>{"empty", "menupage1"};
  auto it = kMayFollow.find(label);
  return it == kMayFollow.end() ? std::vector<std::string>{} : it->second;
}

// The pictures of the screens that may follow this one are drawn off the
// frame while it plays, so the next arrival does not wait for them. A
// moment after the arrival, so that its own frame is not made longer.
void GameRoot::drawAhead(const std::string& label) {
  // Worked out at the arrival and copied into the step, so a change of levelNum or checkNum1
  // during the delay does not alter the list.
  std::vector<std::string> next = screensAfter(label);
  if (next.empty()) return;
  after(kDrawAheadDelayMs, label, [this, next] {
    for (const auto& n : next) rt::RasterWarmup::instance().warmFrame(*this, n);
  });
}

// The shared operations, reachable by name for the art's clips, the leave
// overlay and the scenes.
void GameRoot::defineMethods() {
  defineMethod("activateSound", [this](const rt::Args& a) {
    // Called without an argument, this switches with false.
    sounds().activateSound(!a.empty() && a[0].toBool());
    return rt::Value();
  });
  defineMethod("randomNumber", [this](const rt::Args& a) {
    return rt::Value(int64_t(randomNumber(a.size() > 0 ? int(a[0].toInt()) : 0, a.size() > 1 ? int(a[1].toInt()) : 1)));
  });
  // locTx(field, key, most lines = 3, remember = true, case mode = "caseNo")
  defineMethod("locTx", [](const rt::Args& a) {
    auto field = a.empty() ? nullptr : std::dynamic_pointer_cast<rt::TextField>(a[0].toObject());
    // The result tells a caller by name whether there was a text field and a key to work with.
    if (!field || a.size() < 2) return rt::Value(false);
    LocalizationGAMETITLE::INS().locText(field, a[1].toText(), a.size() > 2 ? int(a[2].toInt()) : 3,
                                         a.size() > 3 ? a[3].toBool() : true,
                                         a.size() > 4 ? a[4].toText() : std::string("caseNo"));
    return rt::Value(true);
  });
  defineMethod("bg1soundChannel", [this](const rt::Args&) {
    sounds().bg1soundChannel();
    return rt::Value();
  });
  defineMethod("bg2soundChannel", [this](const rt::Args&) {
    sounds().bg2soundChannel();
    return rt::Value();
  });
  // One method for each effect name, holding its own copy of the name because the loop variable is
  // gone by the time it is called.
  for (const std::string& fx : sounds().effectNames())
    defineMethod(fx, [this, fx](const rt::Args&) {
      effect(fx);
      return rt::Value();
    });
  defineMethod("menuFunn", [this](const rt::Args&) {
    // The handler's signature wants an event, so a call by name makes a plain click of its own.
    rt::Event e("click");
    menuFunn(e);
    return rt::Value();
  });
  defineMethod("gamesUrl", [this](const rt::Args&) {
    rt::Event e("click");
    gamesUrl(e);
    return rt::Value();
  });
  // itemOverFun(button): hover feedback for a button handed over by object.
  defineMethod("itemOverFun", [this](const rt::Args& a) {
    if (!a.empty()) hover(dynamic_cast<rt::DisplayObject*>(a[0].toObject().get()));
    return rt::Value();
  });
  // addConfigBtn(holder): the consent settings button into the holder; false
  // before the boot gate exists.
  defineMethod("addConfigBtn", [](const rt::Args& a) {
    if (!BootUp::exists()) return rt::Value(false);
    BootUp::instance().call("addConfigBtn", a);
    return rt::Value(true);
  });
  defineMethod("stopChannel", [this](const rt::Args& a) {
    if (a.empty()) return rt::Value(false);
    auto* ch = sounds().channelField(a[0].toText());
    if (ch && *ch) (*ch)->stop();
    // True means the channel name is known, even if nothing was there to stop; false means an
    // unknown name or no argument.
    return rt::Value(ch != nullptr);
  });
}

void GameRoot::effect(const std::string& name) {
  if (!sounds().callSoundFunction(name)) rt::log("[GameRoot] no sound function " + name);
}

void GameRoot::showToggles(bool visible) {
  for (const char* t : {"snd_mc", "snd_mc1"})
    if (auto c = getChildByName(t)) c->setVisible(visible);
}

// The root's own names come first, then the fields of the scenes, then
// what every clip has (its frames, its children by name).
rt::Value GameRoot::getProperty(const std::string& n) const {
  if (rt::Value own = rt::Object::getProperty(n); !own.isNone()) return own;
  // scenes_ is null until prepare has run, so an earlier lookup goes straight on to the clip.
  if (scenes_)
    if (auto v = scenes_->field(currentLabel(), n)) return *v;
  return MovieClip::getProperty(n);
}

// Tries the same three places in the same order as getProperty, so a name is written where it is
// read. A root property hides a scene field of the same name.
bool GameRoot::setProperty(const std::string& n, const rt::Value& v) {
  if (rt::Object::setProperty(n, v)) return true;
  if (scenes_ && scenes_->setField(currentLabel(), n, v)) return true;
  return MovieClip::setProperty(n, v);
}

int GameRoot::randomNumber(int min, int max) {
  double r = rt::Random::shared().unit();
  // Both ends can come up: for 2 and 5 a draw of 0.5 gives floor(0.5 * 4) + 2 = 4, a draw of 0
  // gives 2 and one of 0.99 gives 5.
  return int(std::floor(r * (1 + max - min))) + min;
}

// Answers false before prepare has made the mechanics. The timed after() below has no such check
// and needs them to exist.
bool GameRoot::onScene() const { return mechanics_ && mechanics_->onScene(); }

void GameRoot::after(double ms, std::function<void()> step) { mechanics_->after(ms, std::move(step)); }

void GameRoot::locText(const std::shared_ptr<rt::TextField>& field, const std::string& key, int lines,
                         bool remember, const std::string& caseMode) {
  if (field) LocalizationGAMETITLE::INS().locText(field, key, lines, remember, caseMode);
}

rt::MovieClipPtr GameRoot::childClip(const std::string& name) const {
  return std::dynamic_pointer_cast<rt::MovieClip>(getChildByName(name));
}

bool GameRoot::adsSupported() const {
  return adMob && adMob->isSupported();
}

void GameRoot::adContinuation(std::function<void()> then) {
  // Without ads the continuation runs inside this call, before it returns; with ads it runs later,
  // from an event.
  if (!adsSupported()) {
    then();
    return;
  }
  rt::sound().stopAll();
  preloaderActive = 1;
  std::shared_ptr<rt::EventDispatcher> dispatcher = adMob;
  auto go = std::make_shared<std::function<void()>>();
  *go = [this, dispatcher, then] {
    // Both events share this function, and the first to come clears dismissedListener_. A second
    // one finds it empty and does nothing, so `then` runs once and the sound is switched on once.
    if (dispatcher && dismissedListener_) {
      preloaderActive = 0;
      dispatcher->removeEventListener(AdController::SCREEN_DISMISSED, dismissedListener_);
      dispatcher->removeEventListener(AdController::FAILED_LOAD, failedListener_);
      dismissedListener_.reset();
      failedListener_.reset();
      sounds().activateSound(true);
      then();
    }
  };
  dismissedListener_ = rt::listen([go](rt::Event&) { (*go)(); });
  failedListener_ = rt::listen([go](rt::Event&) { (*go)(); });
  if (dispatcher) {
    dispatcher->addEventListener(AdController::SCREEN_DISMISSED, dismissedListener_);
    dispatcher->addEventListener(AdController::FAILED_LOAD, failedListener_);
  }
  // Asked for last, so that an answer given during the call itself already finds both listeners.
  adMob->showInterstitialAd(true);
}

void GameRoot::after(double ms, const std::string& label, std::function<void()> step) {
  std::weak_ptr<rt::Object> weak = weak_from_this();
  const uint64_t visit = visit_;
  rt::Loop::current().setTimeout(ms, [this, weak, label, visit, step = std::move(step)] {
    // Left and come back since: the step belongs to the earlier visit.
    if (weak.expired() || currentLabel() != label || visit_ != visit) return;
    step();
  });
}

void GameRoot::armButton(const std::string& name, std::function<void(rt::Event&)> onClick, bool hover) {
  auto btn = std::dynamic_pointer_cast<rt::Container>(getChildByName(name));
  if (!btn) {
    rt::log("[GameRoot] no button " + name + " on " + currentLabel());
    return;
  }
  btn->buttonMode = true;
  btn->useHandCursor = true;
  btn->mouseChildren = false;
  // One handle per button name: arriving again on the same instance adds
  // nothing twice.
  if (onClick) {
    auto& l = clickListeners_[name];
    // The first handler given for a name is kept; later calls attach that same one.
    if (!l) l = rt::listen(std::move(onClick));
    btn->addEventListener(rt::events::CLICK, l);
  }
  if (hover) btn->addEventListener(rt::events::ROLL_OVER, hoverListener_);
}

void GameRoot::followPointer() {
  if (auto drag = std::dynamic_pointer_cast<rt::Container>(getChildByName("dragMc"))) {
    // The clip sits under the pointer all the time, so it must take no pointer events or it would
    // catch the clicks meant for the buttons beneath it.
    drag->mouseEnabled = false;
    drag->mouseChildren = false;
    drag->startDrag(true);
  }
}

void GameRoot::playDecoration(const std::string& name, int frame) {
  auto clip = childClip(name);
  if (!clip) return;
  clip->mouseEnabled = false;
  clip->mouseChildren = false;
  clip->gotoAndPlay(frame);
}

void GameRoot::menuFunn(rt::Event&) {
  const std::string label = currentLabel();
  // Tests for a label that begins with "page": "page6" does, while "endpage" has the word at
  // position 3 and goes to the second branch. On other labels nothing happens.
  if (label.rfind("page", 0) == 0) {
    // The scene's stage handlers, the beep and tea-pour channels, the menu
    // music, the level select.
    mechanics_->menuExit();
  } else if (label == "endpage") {
    effect("clicksound");
    sounds().bg1soundChannel();
    fireNum = 0;
    sounds().campsoundChannel->stop();
    gotoAndStop("menupage1");
  }
}

void GameRoot::itemOverFun(rt::Event& e) { hover(dynamic_cast<rt::DisplayObject*>(e.currentTarget())); }

void GameRoot::hover(rt::DisplayObject* target) {
  if (!target || !stage()) return;
  effect("rollsound");
  if (pointerOutListener_) {  // a new hover before the pointer left the last one
    // The last button is shrunk by the old overGrowth_, so this has to come before the new value
    // is set. Hovering the same button twice takes 1.05 back to 1 and up to 1.05 again, so it does
    // not keep growing.
    if (auto last = overMc.lock()) {
      last->setScaleX(last->scaleX() - overGrowth_);
      last->setScaleY(last->scaleY() - overGrowth_);
    }
    stage()->removeEventListener(rt::events::MOUSE_OUT, pointerOutListener_);
  }
  overMc = target->self();
  // Growth is added to the scale, not multiplied: a button at 1 goes to 1.05, a sound toggle to
  // 1.1, and the same amount is taken off later.
  overGrowth_ = 0.05;
  if (target->name == "snd_mc" || target->name == "snd_mc1") overGrowth_ += 0.05;
  target->setScaleX(target->scaleX() + overGrowth_);
  target->setScaleY(target->scaleY() + overGrowth_);
  pointerOutListener_ = rt::listen([this](rt::Event&) {
    // The button may have gone with its screen since; then there is nothing to shrink, but the
    // listener still has to be taken off.
    if (auto last = overMc.lock()) {
      last->setScaleX(last->scaleX() - overGrowth_);
      last->setScaleY(last->scaleY() - overGrowth_);
    }
    overMc.reset();
    if (stage()) stage()->removeEventListener(rt::events::MOUSE_OUT, pointerOutListener_);
    // Emptied after the removal, which needs the handle; an empty handle is what tells hover()
    // that no button is grown.
    pointerOutListener_.reset();
  });
  stage()->addEventListener(rt::events::MOUSE_OUT, pointerOutListener_);
}

void GameRoot::gamesUrl(rt::Event&) {
  effect("clicksound");
  btnLinkHandler(nullptr);
}

void GameRoot::btnLinkHandler(rt::Event* e) {
  // gamesUrl passes null, having no event to stop.
  if (e) e->stopPropagation();
  if (adMob) adMob->setVisibility(false);
  PromVista::showMoreGamesApp(std::static_pointer_cast<rt::DisplayObject>(shared_from_this()));
}

}  // namespace ovrilla
