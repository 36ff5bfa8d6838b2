#include "shell/GameRoot.h"

#include <cmath>
#include <random>

#include "runtime/core/Log.h"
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
#include "shell/sound/SoundControl.h"

namespace ovrilla {

void GameRoot::registerClass() { rt::SymbolFactory::instance().registerClass<GameRoot>(kSymbol); }

GameRoot::GameRoot() = default;

GameRoot::~GameRoot() = default;

void GameRoot::prepare() {
  scenes_ = std::make_unique<SceneSet>();
  sounds_ = std::make_unique<SoundControl>(*this, [this] { return fireNum; }, scenes_->sounds());
  mechanics_ = std::make_unique<SceneMechanics>(*this);
  scenes_->attach(*this);
  hoverListener_ = rt::listen([this](rt::Event& e) { itemOverFun(e); });
  defineMethods();
  auto at = [this](const std::string& label, void (GameRoot::*fn)()) {
    int f = frameOfLabel(label);
    if (f < 1) {
      rt::log("[GameRoot] the art has no frame \"" + label + "\"");
      return;
    }
    addFrameScript(f, [this, fn] {
      ++visit_;
      (this->*fn)();
    });
  };
  addFrameScript(1, [this] { firstFrame(); });
  at("startpage", &GameRoot::titleArrive);
  at("menupage1", &GameRoot::levelSelectArrive);
  for (const std::string& scene : scenes_->labels()) at(scene, &GameRoot::sceneArrive);
  at("endpage", &GameRoot::endArrive);
  at("empty", &GameRoot::gateArrive);
}

// The shared operations, reachable by name for the art's clips, the leave
// overlay and the scenes.
void GameRoot::defineMethods() {
  defineMethod("activateSound", [this](const rt::Args& a) {
    sounds().activateSound(!a.empty() && a[0].toBool());
    return rt::Value();
  });
  defineMethod("randomNumber", [this](const rt::Args& a) {
    return rt::Value(int64_t(randomNumber(a.size() > 0 ? int(a[0].toInt()) : 0, a.size() > 1 ? int(a[1].toInt()) : 1)));
  });
  // locTx(field, key, most lines = 3, remember = true, case mode = "caseNo")
  defineMethod("locTx", [](const rt::Args& a) {
    auto field = a.empty() ? nullptr : std::dynamic_pointer_cast<rt::TextField>(a[0].toObject());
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
  for (const std::string& fx : sounds().effectNames())
    defineMethod(fx, [this, fx](const rt::Args&) {
      effect(fx);
      return rt::Value();
    });
  defineMethod("menuFunn", [this](const rt::Args&) {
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

rt::Value GameRoot::getProperty(const std::string& n) const {
  if (n == "levelNum") return levelNum;
  if (n == "checkNum1") return checkNum1;
  if (n == "fireNum") return fireNum;
  if (n == "admobAdsCounter") return admobAdsCounter;
  if (n == "preloaderActive") return preloaderActive;
  if (n == "PromVistaOutClick") return PromVistaOutClick;
  if (n == "interstitialSkip") return interstitialSkip;
  if (n == "frameLoaded") return frameLoaded;
  if (n == "percentage") return percentage;
  if (n == "adMob") return adMob ? rt::Value(adMob) : rt::Value();
  if (n == "leaveui") return leaveui_ ? rt::Value(std::static_pointer_cast<rt::Object>(leaveui_)) : rt::Value();
  if (n == "rt") return rt::Value(std::const_pointer_cast<rt::Object>(shared_from_this()));
  if (scenes_)
    if (auto v = scenes_->field(currentLabel(), n)) return *v;
  return MovieClip::getProperty(n);
}

bool GameRoot::setProperty(const std::string& n, const rt::Value& v) {
  if (n == "levelNum") levelNum = int(v.toInt());
  else if (n == "checkNum1") checkNum1 = int(v.toInt());
  else if (n == "fireNum") fireNum = int(v.toInt());
  else if (n == "admobAdsCounter") admobAdsCounter = int(v.toInt());
  else if (n == "preloaderActive") preloaderActive = v;
  else if (n == "PromVistaOutClick") PromVistaOutClick = v.toBool();
  else if (scenes_ && scenes_->setField(currentLabel(), n, v)) return true;
  else return MovieClip::setProperty(n, v);
  return true;
}

int GameRoot::randomNumber(int min, int max) {
  static std::mt19937 gen{std::random_device{}()};
  double r = std::uniform_real_distribution<double>(0.0, 1.0)(gen);
  return int(std::floor(r * (1 + max - min))) + min;
}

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
  if (!adMob) return false;
  auto r = adMob->call("isSupported");
  return r && r->toBool();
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

// Hand cursor, a click handler and hover feedback; the button's own
// children take no pointer events.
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
    if (!l) l = rt::listen(std::move(onClick));
    btn->addEventListener(rt::events::CLICK, l);
  }
  if (hover) btn->addEventListener(rt::events::ROLL_OVER, hoverListener_);
}

void GameRoot::followPointer() {
  if (auto drag = std::dynamic_pointer_cast<rt::Container>(getChildByName("dragMc"))) {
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
    if (auto last = overMc.lock()) {
      last->setScaleX(last->scaleX() - overGrowth_);
      last->setScaleY(last->scaleY() - overGrowth_);
    }
    stage()->removeEventListener(rt::events::MOUSE_OUT, pointerOutListener_);
  }
  overMc = target->self();
  overGrowth_ = 0.05;
  if (target->name == "snd_mc" || target->name == "snd_mc1") overGrowth_ += 0.05;
  target->setScaleX(target->scaleX() + overGrowth_);
  target->setScaleY(target->scaleY() + overGrowth_);
  pointerOutListener_ = rt::listen([this](rt::Event&) {
    if (auto last = overMc.lock()) {
      last->setScaleX(last->scaleX() - overGrowth_);
      last->setScaleY(last->scaleY() - overGrowth_);
    }
    overMc.reset();
    if (stage()) stage()->removeEventListener(rt::events::MOUSE_OUT, pointerOutListener_);
    pointerOutListener_.reset();
  });
  stage()->addEventListener(rt::events::MOUSE_OUT, pointerOutListener_);
}

void GameRoot::gamesUrl(rt::Event&) {
  effect("clicksound");
  btnLinkHandler(nullptr);
}

void GameRoot::btnLinkHandler(rt::Event* e) {
  if (e) e->stopPropagation();
  if (adMob) adMob->call("setVisibility", {false});
  PromVista::showMoreGamesApp(std::static_pointer_cast<rt::DisplayObject>(shared_from_this()));
}

}  // namespace ovrilla
