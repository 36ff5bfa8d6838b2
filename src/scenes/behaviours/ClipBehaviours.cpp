/*
 * Carries out the frame actions that clips hand over, and checks at start-up that what the art
 * calls is provided. installClipBehaviours() registers the scenes' step names, sets the handler
 * and walks the library; after that an action comes in through run(), which makes a short-lived
 * Run for one clip and one action. Run picks the verb, and for a call it tries the table of
 * built-ins before it turns to a method of the root.
 */
#include "scenes/behaviours/ClipBehaviours.h"

#include <map>
#include <memory>
#include <utility>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/ChildPath.h"
#include "runtime/display/Event.h"
#include "runtime/display/EventDispatcher.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"
#include "scenes/Scene.h"

namespace ovrilla {
namespace {

constexpr const char* kLog = "[behaviours] ";
constexpr const char* kCaseMode = "caseUp";
constexpr int kTextLines = 2;
constexpr int kReplayFrame = 2;

using Words = std::vector<std::string>;

// Built-in operations, how many arguments each takes (min, max; -1: any) and
// which one must be a number (-1: none).
struct Builtin {
  const char* name;
  int minArgs;
  int maxArgs;
  int numberArg = -1;
};
// Both check() at load and call() at play time read these limits, so a new operation needs a row
// here as well as a branch in call(). The counts leave out the operation's own name, and numberArg
// counts from 0: placeText FIELD KEY 2 has three arguments with the number at index 2.
constexpr Builtin kBuiltins[] = {
    {"under", 2, -1},          {"sound", 1, 1},       {"placeText", 3, 3, 2},  {"arm", 0, 0},
    {"noChildPresses", 0, 1},  {"hover", 1, 1},       {"setX", 2, 2, 1},       {"setY", 2, 2, 1},
    {"stopChannel", 1, 1},     {"holdPicker", 0, 0},  {"addConfigBtn", 0, 0},  {"replayOnPress", 1, 1},
    {"noPresses", 0, 0},
};

const Builtin* findBuiltin(const std::string& name) {
  for (const auto& b : kBuiltins)
    if (name == b.name) return &b;
  return nullptr;
}

std::string who(const rt::MovieClip& clip) {
  return clip.symbol() ? clip.symbol()->name : std::string("clip ") + clip.name;
}

// The game's root: the top of the display tree below the stage.
rt::DisplayObject* findRoot(rt::DisplayObject& from) {
  // Climbs until the parent is the stage or there is none, so a clip that is off the stage gets
  // the top of its own detached tree.
  rt::DisplayObject* top = &from;
  while (top->parent() && !dynamic_cast<rt::Stage*>(top->parent())) top = top->parent();
  return top;
}

bool toNumber(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    // The whole string must be used up: 12px stops after two of its four characters and is
    // refused. Empty text and numbers out of range throw, and are refused as well.
    return used == s.size();
  } catch (...) {
    return false;
  }
}

// Replay listeners, one per clip, so attaching again changes nothing.
std::map<const rt::MovieClip*, std::pair<std::weak_ptr<rt::Object>, rt::Listener>>& replayListeners() {
  static std::map<const rt::MovieClip*, std::pair<std::weak_ptr<rt::Object>, rt::Listener>> m;
  return m;
}

class Run {
 public:
  // Holds references only, so a Run must not outlive its clip and action; run() uses it within one
  // expression. The root is looked up afresh for each action.
  Run(rt::MovieClip& clip, const rt::art::FrameAction& a) : clip_(clip), action_(a), root_(*findRoot(clip)) {}

  void verb() {
    const auto& v = action_.verb;
    const auto& args = action_.args;
    if (v == "sound") return sound(args.at(0));
    if (v == "text") return text(args.at(0), args.at(1), kTextLines);
    if (v == "button") {
      if (auto c = child(args.at(0))) arm(*c);
      return;
    }
    // A jump to the frame already shown leaves the children as code has
    // made them since: the set-up of the frame ran when the clip arrived.
    if (clip_.repeatArrival() && (v == "hide" || v == "childFrame" || (v == "call" && placesChild(args)))) return;
    if (v == "hide") {
      if (auto c = child(args.at(0))) c->setVisible(false);
      return;
    }
    if (v == "childFrame") return childFrame(args.at(0), args.at(1));
    if (v == "call") return call(args);
    fault("has no behaviour for the verb " + v);
  }

 private:
  // `call setX` / `call setY`, also behind label guards.
  static bool placesChild(const Words& w) {
    // Skips each guard together with its label: in under page3 setX bag 10 the index goes from 0
    // to 2 and lands on setX. The label is not compared, so on a repeat arrival a guarded setX is
    // left out whether or not its label matches.
    size_t at = 0;
    while (at + 1 < w.size() && w[at] == "under") at += 2;
    return at < w.size() && (w[at] == "setX" || w[at] == "setY");
  }

  void call(const Words& w) {
    const std::string& name = w.at(0);
    const Words rest(w.begin() + 1, w.end());
    const Builtin* b = findBuiltin(name);
    if (!b) return step(name, rest);
    // Keeps the indexing in the branches below in range: setX with one argument stops here and
    // never reaches rest[1].
    if (int(rest.size()) < b->minArgs || (b->maxArgs >= 0 && int(rest.size()) > b->maxArgs))
      return fault("wrong arguments for " + name);
    if (name == "under") {
      // A label that does not match drops the rest without a fault. When it matches, the rest runs
      // as a call of its own, so guards can nest and the inner operation has its own arguments
      // counted.
      auto* root = dynamic_cast<rt::MovieClip*>(&root_);
      if (root && root->currentLabel() == rest[0]) call(Words(rest.begin() + 1, rest.end()));
    } else if (name == "sound") {
      sound(rest[0]);
    } else if (name == "placeText") {
      double lines = 0;
      if (!toNumber(rest[2], lines)) return fault("placeText: lines is not a number: " + rest[2]);
      // A fraction is cut off: 2.5 gives 2 lines.
      text(rest[0], rest[1], int(lines));
    } else if (name == "arm") {
      arm(clip_);
    } else if (name == "noChildPresses") {
      // Without a child name the clip itself is the target. A target that is not a container has
      // no children to shield and is passed over.
      auto target = rest.empty() ? clip_.shared_from_this() : std::static_pointer_cast<rt::Object>(child(rest[0]));
      if (auto* c = target ? dynamic_cast<rt::Container*>(target.get()) : nullptr) c->mouseChildren = false;
    } else if (name == "noPresses") {
      // The first flag speaks for the clip and the second for its children, so both have to go off
      // for presses to pass through.
      clip_.mouseEnabled = false;
      clip_.mouseChildren = false;
    } else if (name == "hover") {
      if (auto c = child(rest[0])) hover(*c);
    } else if (name == "setX" || name == "setY") {
      double v = 0;
      if (!toNumber(rest[1], v)) return fault(name + ": not a number: " + rest[1]);
      if (auto c = child(rest[0])) name == "setX" ? c->setX(v) : c->setY(v);
    } else if (name == "stopChannel") {
      stopChannel(rest[0]);
    } else if (name == "holdPicker") {
      holdPicker();
    } else if (name == "addConfigBtn") {
      addConfigBtn();
    } else if (name == "replayOnPress") {
      if (auto c = child(rest[0])) replayOnPress(*c);
    }
  }

  // A scene step on the root, given the calling clip; the step's own guard
  // decides whether it still belongs to the visit.
  void step(const std::string& name, const Words& extra) {
    // The calling clip comes first and the remaining words follow as text: for funS5 2 the step
    // gets the clip and then "2". Nothing is converted to a number here.
    rt::Args args{rt::Value(clip_.shared_from_this())};
    for (const auto& e : extra) args.emplace_back(e);
    // Only a missing method is a fault. A step that declines because its visit is over still
    // answers with an empty value, which counts as a result.
    if (!root_.call(name, args)) fault("the root has no step " + name);
  }

  void sound(const std::string& name) {
    if (!root_.call(name)) fault("the root has no sound function " + name);
  }

  void text(const std::string& field, const std::string& key, int lines) {
    // A missing child gives two log lines, one from child() and one here; a child of another type
    // gives only this one.
    auto tf = std::dynamic_pointer_cast<rt::TextField>(child(field));
    if (!tf) return fault("no text field " + field);
    rt::Args args{rt::Value(std::static_pointer_cast<rt::Object>(tf)), rt::Value(key), rt::Value(lines),
                  rt::Value(true), rt::Value(kCaseMode)};
    if (!root_.call("locTx", args)) fault("the root has no locTx for " + key);
  }

  static void arm(rt::DisplayObject& d) {
    if (auto* c = d.asContainer()) {
      c->buttonMode = true;
      c->useHandCursor = true;
      c->mouseChildren = false;
    }
  }

  void hover(rt::DisplayObject& d) {
    // One listener for the life of the program, so hovering again adds nothing.
    static const rt::Listener over = rt::listen([](rt::Event& e) {
      // The shared listener holds no clip of its own: it takes the object from the event and looks
      // up that object's root when the pointer arrives.
      auto* target = dynamic_cast<rt::DisplayObject*>(e.currentTarget());
      if (!target) return;
      findRoot(*target)->call("itemOverFun", {rt::Value(target->shared_from_this())});
    });
    d.addEventListener(rt::events::ROLL_OVER, over);
  }

  // The root answers false for a channel it does not have.
  void stopChannel(const std::string& field) {
    auto r = root_.call("stopChannel", {rt::Value(field)});
    if (!r) return fault("the root cannot stop " + field);
    if (r->isBool() && !r->toBool()) fault("the root has no channel " + field);
  }

  void childFrame(const std::string& path, const std::string& frame) {
    auto c = std::dynamic_pointer_cast<rt::MovieClip>(child(path));
    if (!c) return;
    double n = 0;
    // Text that reads wholly as a number is taken as a frame number, so a label made only of
    // digits cannot be reached: 3 means frame 3, while 3b means the label 3b.
    if (toNumber(frame, n)) c->gotoAndStop(int(n));
    else c->gotoAndStop(frame);
  }

  // The language picker lives in one holder at a time; a holder made while
  // there is no picker stays empty.
  void holdPicker() {
    // Each link may be missing or of another type; the picker then ends up null and the holder is
    // simply emptied below.
    rt::Value loc = root_.getProperty("LOC");
    auto locObj = loc.isObject() ? loc.toObject() : nullptr;
    rt::Value pv = locObj ? locObj->getProperty("mcComboBox") : rt::Value();
    auto picker = pv.isObject() ? std::dynamic_pointer_cast<rt::DisplayObject>(pv.toObject()) : nullptr;
    if (picker && picker->parent() == &clip_) {
      // Keeps it; whatever the timeline put back beside it goes.
      for (const auto& c : clip_.children())
        if (c != picker) clip_.removeChild(c.get());
      return;
    }
    clip_.removeChildren();
    if (picker) clip_.addChild(picker);
  }

  // The root hands the clip to the boot gate; false when there is none.
  void addConfigBtn() {
    auto r = root_.call("addConfigBtn", {rt::Value(clip_.shared_from_this())});
    if (!r) return fault("the root has no addConfigBtn");
    if (r->isBool() && !r->toBool()) fault("no boot gate for the consent settings button");
  }

  void replayOnPress(rt::DisplayObject& button) {
    auto& all = replayListeners();
    // Entries of dead clips go before the lookup. A new clip can be given the address of an old
    // one, and would otherwise find a listener whose weak pointer leads nowhere.
    for (auto it = all.begin(); it != all.end();) it = it->second.first.expired() ? all.erase(it) : std::next(it);
    auto& entry = all[&clip_];
    // The listener is made on the clip's first use and then reused, so several buttons of one clip
    // share it.
    if (!entry.second) {
      // Held weakly: the listener sits in a static map, and a strong pointer there would keep the
      // clip alive for good.
      std::weak_ptr<rt::Object> self = clip_.shared_from_this();
      entry.first = self;
      entry.second = rt::listen([self](rt::Event&) {
        if (auto c = std::dynamic_pointer_cast<rt::MovieClip>(self.lock())) c->gotoAndPlay(kReplayFrame);
      });
    }
    button.addEventListener(rt::events::MOUSE_DOWN, entry.second);
  }

  rt::DisplayObjectPtr child(const std::string& path) {
    auto c = rt::childAt(clip_, path);
    if (!c) fault("no child " + path);
    return c;
  }

  // Only logs and comes back, so a caller that must not go on has to return as well, hence the
  // many lines that return fault(...).
  void fault(const std::string& what) {
    rt::log(std::string(kLog) + action_.pos.str() + ": " + who(clip_) + " frame " + std::to_string(clip_.currentFrame()) +
            ": " + what);
  }

  rt::MovieClip& clip_;
  const rt::art::FrameAction& action_;
  rt::DisplayObject& root_;
};

}  // namespace

ClipBehaviours& ClipBehaviours::instance() {
  static ClipBehaviours b;
  return b;
}

void ClipBehaviours::registerStep(const std::string& name) { steps_.insert(name); }

void ClipBehaviours::registerSteps(const std::vector<std::string>& names) {
  for (const auto& n : names) registerStep(n);
}

bool ClipBehaviours::knowsStep(const std::string& name) const { return steps_.count(name) > 0; }

bool ClipBehaviours::isBuiltin(const std::string& name) { return findBuiltin(name) != nullptr; }

void ClipBehaviours::reset() { steps_.clear(); }

std::vector<std::string> ClipBehaviours::check(const rt::art::Library& lib) const {
  std::vector<std::string> faults;
  for (const auto& [name, sym] : lib.symbols) {
    for (const auto& a : sym.actions) {
      if (a.verb != "call") continue;
      // Walk through the guards to the operation itself.
      size_t at = 0;
      while (at < a.args.size() && a.args[at] == "under") at += 2;
      // A guard with nothing behind it steps past the end: under page3 has two words and takes the
      // index from 0 to 2. A call with no words at all ends here too.
      if (at >= a.args.size()) {
        faults.push_back(a.pos.str() + ": " + name + ": call under a label names nothing to call");
        continue;
      }
      const std::string& target = a.args[at];
      // Counts the words after the name: under page3 setX bag 10 has five and setX sits at 2, so 5
      // - 2 - 1 = 2 are given. The number that setX needs is its argument 1, found at 2 + 1 + 1 =
      // 4.
      const int given = int(a.args.size() - at - 1);
      if (const Builtin* b = findBuiltin(target)) {
        // The count is tested before the number, so that the index of the number is sure to lie
        // inside the arguments.
        double n = 0;
        if (given < b->minArgs || (b->maxArgs >= 0 && given > b->maxArgs))
          faults.push_back(a.pos.str() + ": " + name + ": wrong number of arguments for " + target);
        else if (b->numberArg >= 0 && !toNumber(a.args[at + 1 + b->numberArg], n))
          faults.push_back(a.pos.str() + ": " + name + ": " + target + " takes a number, not " +
                           a.args[at + 1 + b->numberArg]);
      } else if (!knowsStep(target)) {
        // For a scene step only the name is checked; how many arguments it expects is not known
        // here.
        faults.push_back(a.pos.str() + ": " + name + " calls unknown step " + target);
      }
    }
  }
  return faults;
}

void ClipBehaviours::run(rt::MovieClip& clip, const rt::art::FrameAction& action) { Run(clip, action).verb(); }

const std::vector<std::string>& gameSteps() {
  // Makes every registered scene once, unattached, just to read the names, and keeps the list for
  // the life of the program. A scene registered after the first call is not in it.
  static const std::vector<std::string> steps = SceneSet().stepNames();
  return steps;
}

bool installClipBehaviours() {
  auto& b = ClipBehaviours::instance();
  b.registerSteps(gameSteps());
  // Set before the library is looked at, so the handler is in place whatever this function
  // answers.
  rt::MovieClip::setActionHandler(
      [](rt::MovieClip& clip, const rt::art::FrameAction& a) { ClipBehaviours::instance().run(clip, a); });
  const auto& lib = rt::SymbolFactory::instance().library();
  // With no library loaded there are no calls to check; the steps and the handler stay installed.
  if (!lib) return true;
  const auto faults = b.check(*lib);
  for (const auto& f : faults) rt::log("[art] " + f);
  for (const auto& f : SceneRegistry::game().faults()) rt::log("[scenes] " + f);
  return faults.empty() && SceneRegistry::game().faults().empty();
}

}  // namespace ovrilla
