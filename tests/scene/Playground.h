#pragma once
// The playground: a small game on the scene mechanics, with its own art
// (tests/scene/library.sym). The menu leads to two scenes:
//
//   play1  the girl asks for the apple (pick-up, drop into the basket only
//          while the bubble asks for it, snap-back), then for two pegs from
//          the item panel (a drop with two holes), then two strokes along the
//          guide, then pumping the ball (a repeated-tap step with a progress
//          panel); the well-done panel slides in and its next button leads on.
//   play2  a friend says thanks; its next button goes back to the menu.
//
// Both carry the menu button. Each scene is a unit in a folder of its own
// (tests/scene/pick, tests/scene/thanks) that registers itself with the
// playground's registry, as the game's scenes do with the game's: a new
// folder is a new scene. The program tests/scene/ScenePlayground.cpp runs it
// for the autopilot scripts; the unit tests drive it directly.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/sound/SoundSystem.h"
#include "scenes/Scene.h"
#include "scenes/mechanics/SceneMechanics.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace playground {

using namespace ovrilla;

inline constexpr const char* kPlay1 = "play1";
inline constexpr const char* kPlay2 = "play2";

// The playground's scenes (OVRILLA_REGISTER_SCENE_IN in each scene's file).
inline SceneRegistry& registry() {
  static SceneRegistry r;
  return r;
}

// The root: the scenes' host, the shared fields and sound functions the
// mechanics reach by name, and the frame scripts that enter the screens.
class PlayRoot : public rt::MovieClip, public SceneHost {
 public:
  PlayRoot() {
    scenes.attach(*this);
    static const std::map<std::string, std::string> kSounds = {
        {"clicksound", "btns"},   {"rollsound", "btn"},     {"wrongsound", "wrong"},
        {"dreeupsound", "dreeupsud1"}, {"bubblesound", "bubble"}, {"pumpsound", "pump"}};
    for (const auto& [fn, asset] : kSounds) {
      defineMethod(fn, [this, fn, asset](const rt::Args&) {
        calls.push_back(fn);
        if (audible) rt::sound().play(asset);
        return rt::Value();
      });
    }
    defineMethod("stopChannel", [this](const rt::Args& a) {
      calls.push_back("stopChannel " + (a.empty() ? std::string() : a[0].toText()));
      return rt::Value();
    });
    defineMethod("bg1soundChannel", [this](const rt::Args&) {
      calls.push_back("bg1soundChannel");
      return rt::Value();
    });
    defineMethod("itemOverFun", [this](const rt::Args&) {
      calls.push_back("itemOverFun");
      return rt::Value();
    });
    defineMethod("gamesUrl", [this](const rt::Args&) {
      calls.push_back("gamesUrl");
      return rt::Value();
    });
  }

  int levelNum = 0;
  // Off in unit tests, which read `calls` and leave the sound system alone.
  bool audible = true;
  // Every root function the mechanics called, in order.
  std::vector<std::string> calls;
  SceneMechanics mech{*this};
  SceneSet scenes{registry()};

  rt::MovieClip& root() override { return *this; }
  SceneMechanics& mechanics() override { return mech; }
  SharedState& shared() override { return state_; }
  std::string currentLabel() const override { return MovieClip::currentLabel(); }
  void goToLabel(const std::string& label) override { gotoAndStop(label); }
  bool onScene() const override { return mech.onScene(); }
  void after(double ms, std::function<void()> step) override { mech.after(ms, std::move(step)); }
  void effect(const std::string& name) override { call(name); }
  int randomNumber(int min, int max) override { return min; }
  void locText(const std::shared_ptr<rt::TextField>&, const std::string&, int, bool, const std::string&) override {}

  rt::Value getProperty(const std::string& name) const override {
    if (name == "levelNum") return levelNum;
    if (name == "visit") return static_cast<int64_t>(mech.visit());
    if (auto v = scenes.field(currentLabel(), name)) return *v;
    return rt::MovieClip::getProperty(name);
  }
  bool setProperty(const std::string& name, const rt::Value& v) override {
    if (name == "levelNum") {
      levelNum = static_cast<int>(v.toInt());
      return true;
    }
    return rt::MovieClip::setProperty(name, v);
  }

 protected:
  void prepare() override {
    addFrameScript(frameOfLabel(MENU_LABEL), [this] { menu(); });
    for (const std::string& label : scenes.labels())
      addFrameScript(frameOfLabel(label), [this, label] {
        SceneEntry entry;
        entry.label = label;
        scenes.find(label)->enter(entry);
        mech.enter(entry);
      });
  }

 private:
  SharedState state_;

  void menu() {
    stop();
    for (auto [button, label] : {std::pair{"goBtn1", kPlay1}, std::pair{"goBtn2", kPlay2}}) {
      auto b = std::dynamic_pointer_cast<rt::Container>(getChildByName(button));
      if (!b) continue;
      b->buttonMode = true;
      std::string to = label;
      b->on(rt::events::CLICK, [this, to](rt::Event&) {
        calls.push_back("clicksound");
        gotoAndStop(to);
      });
    }
  }
};

// The art's frame actions other than the timeline's own: sounds and steps
// are root functions, buttons arm themselves.
inline void installActions() {
  rt::MovieClip::setActionHandler([](rt::MovieClip& clip, const rt::art::FrameAction& a) {
    rt::DisplayObject* top = &clip;
    while (top->parent() && top->parent() != top->stage()) top = top->parent();
    auto* root = dynamic_cast<PlayRoot*>(top);
    auto arg = [&](size_t i) { return i < a.args.size() ? a.args[i] : std::string(); };
    if (a.verb == "sound") {
      if (root) root->call(arg(0));
    } else if (a.verb == "call") {
      if (!root) return;
      rt::Args args(a.args.begin() + 1, a.args.end());
      args.push_back(rt::Value(clip.shared_from_this()));  // the caller, for the visit check
      if (!root->call(arg(0), args)) rt::log("[playground] no step " + arg(0));
    } else if (a.verb == "button") {
      auto b = std::dynamic_pointer_cast<rt::Container>(clip.getChildByName(arg(0)));
      if (b) b->buttonMode = true;
    } else if (a.verb == "hide") {
      if (auto c = clip.getChildByName(arg(0))) c->setVisible(false);
    } else if (a.verb == "childFrame") {
      if (auto c = std::dynamic_pointer_cast<rt::MovieClip>(clip.getChildByName(arg(0)))) c->gotoAndStop(arg(1));
    }
  });
}

inline void registerClasses() {
  rt::SymbolFactory::instance().registerClass<PlayRoot>("PlayRoot");
  installActions();
}

}  // namespace playground
