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
// Both carry the menu button. The program tests/scene/ScenePlayground.cpp
// runs it for the autopilot scripts; the unit tests drive it directly.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/sound/SoundSystem.h"
#include "scenes/mechanics/SceneMechanics.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace playground {

using namespace ovrilla;

inline constexpr const char* kPlay1 = "play1";
inline constexpr const char* kPlay2 = "play2";

// The first scene: every mechanic in one chain.
class PickScene {
 public:
  explicit PickScene(SceneMechanics& m) : m_(m) {
    m_.defineStep(kPlay1, "tapDone", [this](const rt::Args&) { tapDone(); });
  }

  void enter() {
    m_.enter({.label = kPlay1,
              .wipeFrame = 7,
              .openingDelayMs = 700,
              .reset = [this] { reset(); },
              .opening = [this] { opening(); },
              .listeners = {.press = [this](rt::MouseEvent& e) { press(e); },
                            .release = [this](rt::MouseEvent& e) { release(e); },
                            .move = [this](rt::MouseEvent& e) { move(e); }},
              .pointerButtons = {"loadMc.hintMc"}});
  }

  int pegsPlaced() const { return pegs_; }
  const StrokeGesture& stroke() const { return stroke_; }

 private:
  static constexpr int kAppleFrame = 2, kPegFrame = 3;
  static constexpr const char* kBubble = "girlMc.drMc";

  void reset() {
    pegs_ = 0;
    carriedItem_.clear();
    stroke_.reset();
    m_.hideBubble(kBubble);
    if (auto p = m_.find("panMc")) p->setY(ITEM_PANEL_WAIT_Y);
    if (auto p = m_.find("loadMc")) p->setY(-300);
    if (auto p = m_.find("wellPan")) p->setX(1700);
  }

  void opening() {
    m_.sound("dreeupsound");
    m_.ask(kBubble, "apple");
    m_.after(1000, [this] { m_.offer(appleHint()); });
  }

  static Hint appleHint() { return {"arrMc", 2, "hitP1"}; }

  // ---- the stage listeners
  void press(rt::MouseEvent& e) {
    if (m_.pressedArmed(e, "arrMc.hitP1")) {
      m_.pickUp({.frame = kAppleFrame,
                 .step = appleHint(),
                 .pointFrame = 3,
                 .take = [this] { setVisible("appleMc", false); },
                 .restore = [this] { setVisible("appleMc", true); }});
      return;
    }
    for (const char* item : {"panMc.item1", "panMc.item2"}) {
      auto c = m_.clip(item);
      if (pegsWanted_ && c && c->currentFrame() == 1 && m_.pressedOn(e, item)) {
        carriedItem_ = item;
        m_.pickUp({.frame = kPegFrame,
                   .step = {"arrMc", 1, ""},
                   .take = [c] { c->gotoAndStop("used"); },
                   .restore = [c] { c->gotoAndStop("ready"); }});
        return;
      }
    }
    if (m_.tap({.target = "arrMc.tapHit", .bar = "loadMc.barMc", .animation = "pumpMc", .sound = "pumpsound"}, e))
      return;
    m_.strokePress(stroke_, guide());
    m_.pressNext({.button = "wellPan.nextBtn01", .label = kPlay2, .fields = {{"levelNum", 1}}, .disarm = true}, e);
  }

  void release(rt::MouseEvent&) {
    switch (m_.cursorFrame()) {
      case kAppleFrame:
        m_.drop({.targets = {"arrMc.hitT1"},
                 .free = [this](size_t) { return m_.bubbleShows(kBubble, "apple"); },
                 .placed = [this](size_t) { applePlaced(); }});
        return;
      case kPegFrame:
        m_.drop({.targets = {"holesMc.hole1", "holesMc.hole2"},
                 .free = [this](size_t i) { return holeFree(i); },
                 .placed = [this](size_t i) { pegPlaced(i); }});
        return;
      default:
        m_.strokeRelease(stroke_, guide());
    }
  }

  void move(rt::MouseEvent&) {
    m_.applyCursorRule();
    m_.strokeMove(stroke_, guide());
  }

  // ---- the chain
  void applePlaced() {
    if (auto b = m_.clip("basketMc")) b->gotoAndStop("full");
    m_.satisfied(kBubble);
    m_.after(500, [this] { pegsStep(); });
  }

  void pegsStep() {
    m_.ask(kBubble, "peg");
    pegsWanted_ = true;
    m_.sound("dreeupsound");
    slide(m_.find("panMc"), Axis::Y, ITEM_PANEL_SHOWN_Y, 1000);
  }

  void pegPlaced(size_t hole) {
    if (auto h = m_.clip(hole == 0 ? "holesMc.hole1" : "holesMc.hole2")) h->gotoAndStop("filled");
    m_.sound("bubblesound");
    carriedItem_.clear();
    if (++pegs_ < 2) return;
    pegsWanted_ = false;
    m_.satisfied(kBubble);
    slide(m_.find("panMc"), Axis::Y, ITEM_PANEL_WAIT_Y, 800);
    m_.after(500, [this] { m_.offerStroke(stroke_, guide(), 2); });
  }

  StrokeGuide guide() {
    return {.guide = "dragarr",
            .first = [this] { m_.after(300, [this] { m_.offerStroke(stroke_, guide(), 3); }); },
            .second = [this] { m_.after(500, [this] { tapStep(); }); }};
  }

  void tapStep() {
    m_.sound("dreeupsound");
    slide(m_.find("loadMc"), Axis::Y, 89, 600);
    m_.offer({"arrMc", 4, "tapHit"});
  }

  // Called by the pump when the ball is full.
  void tapDone() {
    if (auto h = m_.clip("arrMc")) h->gotoAndStop(1);
    slide(m_.find("loadMc"), Axis::Y, -300, 600);
    m_.after(800, [this] { closing(); });
  }

  void closing() {
    m_.celebrate();
    m_.sound("dreeupsound");
    // The press listener stays for the next button.
    m_.removeListeners(LISTEN_RELEASE | LISTEN_MOVE);
    slideIn(m_.find("wellPan"), Axis::X, 640, 1000);
    m_.hover("wellPan.nextBtn01");
  }

  // ---- helpers
  bool holeFree(size_t i) const {
    auto h = m_.clip(i == 0 ? "holesMc.hole1" : "holesMc.hole2");
    return h && h->currentFrame() == 1;
  }
  void setVisible(const char* path, bool on) {
    if (auto o = m_.find(path)) o->setVisible(on);
  }

  SceneMechanics& m_;
  StrokeGesture stroke_;
  int pegs_ = 0;
  bool pegsWanted_ = false;
  std::string carriedItem_;
};

// The second scene: a thank-you and a next button back to the menu.
class ThanksScene {
 public:
  explicit ThanksScene(SceneMechanics& m) : m_(m) {}

  void enter() {
    m_.enter({.label = kPlay2,
              .wipeFrame = 2,
              .openingDelayMs = 500,
              .reset = [this] { reset(); },
              .opening = [this] { opening(); },
              .listeners = {.press = [this](rt::MouseEvent& e) { press(e); },
                            .move = [this](rt::MouseEvent&) { m_.applyCursorRule(); }}});
  }

 private:
  void reset() {
    m_.hideBubble("friendMc.drMc");
    if (auto n = m_.find("nextBtn2")) n->setVisible(false);
  }

  void opening() {
    auto bubble = m_.clip("friendMc.drMc");
    if (bubble) bubble->gotoAndStop("thanks");
    popIn(bubble, m_.bound([this] {
      auto next = m_.find("nextBtn2");
      fadeIn(next, 500);
      SceneMechanics::arm(next.get());
      m_.hover("nextBtn2");
    }));
  }

  void press(rt::MouseEvent& e) { m_.pressNext({.button = "nextBtn2", .label = MENU_LABEL}, e); }

  SceneMechanics& m_;
};

// The root: the shared fields and sound functions the mechanics reach by
// name, and the frame scripts that enter the screens.
class PlayRoot : public rt::MovieClip {
 public:
  PlayRoot() {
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
  SceneMechanics mechanics{*this};
  PickScene play1{mechanics};
  ThanksScene play2{mechanics};

  rt::Value getProperty(const std::string& name) const override {
    if (name == "levelNum") return levelNum;
    if (name == "pegsPlaced") return play1.pegsPlaced();
    if (name == "strokeState") return play1.stroke().state();
    if (name == "visit") return static_cast<int64_t>(mechanics.visit());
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
    addFrameScript(frameOfLabel(kPlay1), [this] { play1.enter(); });
    addFrameScript(frameOfLabel(kPlay2), [this] { play2.enter(); });
  }

 private:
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
