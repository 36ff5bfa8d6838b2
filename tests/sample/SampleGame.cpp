// A small program on the runtime that plays the sample art: the sun starts
// the scene, the fish swims in, the apple is dragged into the basket (a
// wrong drop slides back), the done button starts over, and the caption
// cycles through its scripts when tapped. The runtime's autopilot scripts
// play it (tests/sample/*.autopilot).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/anim/Tween.h"
#include "runtime/app/Launcher.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/text/TextField.h"

namespace {

using namespace rt;

// Carries out the frame actions of the art: install() routes them to act(), which finds clips by
// path and either changes them at once or arms them with listeners. Those listeners and timers
// hold clips through weak pointers and lock them when they run, so a clip that is gone by then is
// skipped and no handler keeps its own clip alive.
class SampleGame {
 public:
  explicit SampleGame(Application& app) : app_(app) {}

  void install() {
    // The handler captures this, so the SampleGame has to outlive the playing of the art; main
    // holds it until launch has returned.
    MovieClip::setActionHandler([this](MovieClip& clip, const art::FrameAction& a) { act(clip, a); });
  }

 private:
  // Climbs until the parent is the stage or there is none, so a clip that is off the stage yields
  // its topmost ancestor. The result is null when that top object is not a MovieClip.
  std::shared_ptr<MovieClip> root(MovieClip& from) {
    DisplayObject* top = &from;
    while (top->parent() && top->parent() != top->stage()) top = top->parent();
    return std::dynamic_pointer_cast<MovieClip>(top->shared_from_this());
  }

  // Walks a dotted path one property at a time. For "a.b" the first round reads "a" and sets from
  // to 2, the second reads "b" and sets it to 4, past the size of 3, which ends the loop. A step
  // that is not an object gives null, and so does a last object that is not a DisplayObject.
  std::shared_ptr<DisplayObject> child(MovieClip& clip, const std::string& path) {
    std::shared_ptr<Object> o = clip.shared_from_this();
    size_t from = 0;
    while (o && from <= path.size()) {
      size_t dot = path.find('.', from);
      if (dot == std::string::npos) dot = path.size();
      Value v = o->getProperty(path.substr(from, dot - from));
      o = v.isObject() ? v.toObject() : nullptr;
      from = dot + 1;
    }
    return std::dynamic_pointer_cast<DisplayObject>(o);
  }

  void act(MovieClip& clip, const art::FrameAction& a) {
    const std::string& verb = a.verb;
    // A missing argument reads as an empty string, so the verbs below need no count check of their
    // own.
    auto arg = [&](size_t i) { return i < a.args.size() ? a.args[i] : std::string(); };
    if (verb == "sound") {
      sound().play(arg(0));
    } else if (verb == "text") {
      // An id that texts_ lacks shows as empty text, because operator[] inserts an empty string
      // for it.
      if (auto field = std::dynamic_pointer_cast<TextField>(child(clip, arg(0)))) field->setText(texts_[arg(1)]);
      armCaption(clip);
    } else if (verb == "hide") {
      if (auto c = child(clip, arg(0))) c->setVisible(false);
    } else if (verb == "childFrame") {
      if (auto c = std::dynamic_pointer_cast<MovieClip>(child(clip, arg(0)))) c->gotoAndStop(arg(1));
    } else if (verb == "button") {
      armButton(clip, arg(0));
    } else if (verb == "call") {
      call(clip, arg(0), a);
    }
  }

  void call(MovieClip& clip, const std::string& step, const art::FrameAction& a) {
    auto r = root(clip);
    if (step == "startSwim") {
      // The fish swims in (frames 10 to 19), then the apple comes.
      std::weak_ptr<MovieClip> weak = r;
      // The label is checked again when the timer fires: if the scene has left "play" within the
      // 1.5 seconds, the jump to "drag" is dropped.
      app_.loop().setTimeout(1500, [weak] {
        if (auto rr = weak.lock(); rr && rr->currentLabel() == "play") rr->gotoAndPlay("drag");
      });
    } else if (step == "armDrag" && a.args.size() >= 3) {
      armDrag(r, a.args[1], a.args[2]);
    }
  }

  void armCaption(MovieClip& clip) {
    auto r = root(clip);
    auto caption = r ? std::dynamic_pointer_cast<MovieClip>(r->getChildByName("captionMc")) : nullptr;
    // Every "text" action comes through here, so the instance armed last is remembered; without
    // this test each action would add another click listener and one tap would skip scripts.
    if (!caption || caption.get() == armedCaption_) return;
    armedCaption_ = caption.get();
    caption->buttonMode = true;
    caption->mouseChildren = false;
    std::weak_ptr<MovieClip> weak = caption;
    caption->on(events::CLICK, [weak](Event&) {
      // Steps to the next frame and wraps round: with 3 frames, 1 gives 2, 2 gives 3, and 3 gives
      // 3 % 3 + 1 = 1.
      if (auto c = weak.lock()) c->gotoAndStop(c->currentFrame() % c->totalFrames() + 1);
    });
  }

  void armSunStart(const std::shared_ptr<MovieClip>& r) {
    // The sun is a drawing, so the root receives its clicks.
    if (sunArmed_) return;
    sunArmed_ = true;
    std::weak_ptr<MovieClip> weak = r;
    r->on(events::CLICK, [weak](Event& e) {
      auto rr = weak.lock();
      auto sun = rr ? rr->getChildByName("sunMc") : nullptr;
      auto& m = static_cast<MouseEvent&>(e);
      // The root hears clicks on every screen, so the label limits this to the intro, and the
      // bounds test stands in for a listener on the sun itself.
      if (sun && rr->currentLabel() == "intro" && sun->getBounds(nullptr).contains(m.stageX, m.stageY))
        rr->gotoAndPlay("play");
    });
  }

  void armButton(MovieClip& clip, const std::string& name) {
    auto btn = std::dynamic_pointer_cast<Container>(child(clip, name));
    if (!btn) return;
    btn->buttonMode = true;
    std::weak_ptr<MovieClip> weak = root(clip);
    btn->on(events::CLICK, [this, weak](Event&) {
      if (auto rr = weak.lock()) {
        rr->gotoAndPlay("intro");
        // Returns at once when the sun is already armed; the listener on the root serves each
        // later intro too.
        armSunStart(rr);
      }
    });
  }

  // The apple follows the pointer while pressed; dropped over the basket it
  // lands and the scene moves on, anywhere else it slides back.
  void armDrag(const std::shared_ptr<MovieClip>& r, const std::string& thing, const std::string& target) {
    auto item = std::dynamic_pointer_cast<Container>(r->getChildByName(thing));
    if (!item) return;
    item->buttonMode = true;
    // The place to slide back to is read when the item is armed, so the item must be at rest in
    // its starting place at that moment.
    const Point home{item->x(), item->y()};
    std::weak_ptr<Container> weakItem = item;
    std::weak_ptr<MovieClip> weakRoot = r;
    item->on(events::MOUSE_DOWN, [weakItem](Event&) {
      if (auto it = weakItem.lock()) it->startDrag(true);
    });
    item->on(events::MOUSE_UP, [weakItem, weakRoot, target, home](Event&) {
      auto it = weakItem.lock();
      auto rr = weakRoot.lock();
      if (!it || !rr) return;
      it->stopDrag();
      auto basket = rr->getChildByName(target);
      // The two bounding boxes decide, not the pointer: an overlap at the edge already counts as a
      // hit.
      if (basket && it->getBounds(nullptr).intersects(basket->getBounds(nullptr))) {
        rr->gotoAndPlay("done");
      } else {
        Tweener::instance().to(it, 300, {.x = home.x, .y = home.y}, rt::Ease::QuintOut);
      }
    });
  }

 public:
  void armIntro() {
    if (auto r = std::dynamic_pointer_cast<MovieClip>(app_.stage().numChildren() ? app_.stage().getChildAt(0) : nullptr))
      armSunStart(r);
  }

 private:
  Application& app_;
  // Only compared with the current caption, never dereferenced, so it does not keep the clip
  // alive.
  const MovieClip* armedCaption_ = nullptr;
  bool sunArmed_ = false;
  std::map<std::string, std::string> texts_ = {{"IDS_TR_HELLO", "Hello, campers!"}};
};

}  // namespace

int main(int argc, char** argv) {
  // Declared outside the callback because the action handler and the zero-delay timer use the game
  // after beforeRoot has returned.
  std::unique_ptr<SampleGame> game;
  rt::GameSetup setup;
  setup.art = "tests/art/sample/library.sym";
  setup.root = "SampleRoot";
  setup.beforeRoot = [&game](rt::Application& app, const rt::LaunchOptions&) {
    game = std::make_unique<SampleGame>(app);
    game->install();
    // The root is on stage once the first frame runs; arm its sun then.
    app.loop().setTimeout(0, [&game] { game->armIntro(); });
  };
  return rt::launch(argc, argv, setup);
}
