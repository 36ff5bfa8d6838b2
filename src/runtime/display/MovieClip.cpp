/*
 * Runs a symbol's timeline. Jumps, steps and ticks that move the playhead go through arrive(),
 * which clamps the frame, brings the children in line with it and then runs that frame's actions
 * and scripts. Those may jump again, so arrivals_ is counted up at each arrival and runActions()
 * stops once the count has moved on. build() must come after setSymbol(), since it makes frame 1
 * from the bound symbol.
 */
#include "runtime/display/MovieClip.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "runtime/art/Easing.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/SymbolFactory.h"

namespace rt {
namespace {
// One handler serves all clips. Being a function-local static, it is constructed on first use, so
// setting it during static initialisation works too.
MovieClip::ActionHandler& actionHandler() {
  static MovieClip::ActionHandler h;
  return h;
}
}  // namespace

MovieClip::MovieClip() = default;
MovieClip::MovieClip(int frames) : totalFrames_(std::max(1, frames)) {}
MovieClip::~MovieClip() = default;

void MovieClip::setActionHandler(ActionHandler h) { actionHandler() = std::move(h); }

// symbol_ is a raw pointer, so lib_ is held beside it for the clip's lifetime. A null sym leaves
// the frame count, labels and className as they were; otherwise labels added earlier are replaced.
void MovieClip::setSymbol(std::shared_ptr<const art::Library> lib, const art::Symbol* sym) {
  lib_ = std::move(lib);
  symbol_ = sym;
  if (sym) {
    totalFrames_ = std::max(1, sym->frameCount);
    labels_ = sym->labels;
    className = sym->name;
  }
}

void MovieClip::build() {
  if (built_) return;
  // Set before prepare() and arrive(), so a build() called from a frame 1 action returns at once.
  built_ = true;
  prepare();
  arrive(1);
}

// With labels at frames 1 and 5, frame 7 answers the one at 5. When two labels share a frame, the
// strict comparison keeps the alphabetically first, as the map is sorted.
std::string MovieClip::currentLabel() const {
  std::string best;
  int bestFrame = 0;
  for (auto& [label, f] : labels_)
    if (f <= frame_ && f > bestFrame) {
      best = label;
      bestFrame = f;
    }
  return best;
}

std::string MovieClip::currentFrameLabel() const {
  for (auto& [label, f] : labels_)
    if (f == frame_) return label;
  return "";
}

int MovieClip::frameOfLabel(const std::string& label) const {
  auto it = labels_.find(label);
  return it == labels_.end() ? -1 : it->second;
}

// A label wins over a number, so a label "3" placed on frame 8 gives 8. The whole text must be
// numeric: "12x" gives -1. Numbers past the end are returned as they are and clamped later in
// arrive().
int MovieClip::resolveFrame(const std::string& s) const {
  int f = frameOfLabel(s);
  if (f > 0) return f;
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (!s.empty() && end && *end == 0) return static_cast<int>(n);
  return -1;
}

void MovieClip::gotoAndStop(int frame) {
  playing_ = false;
  arrive(frame);
}

void MovieClip::gotoAndPlay(int frame) {
  // Set before arriving, so a stop() among the frame's own actions has the last word.
  playing_ = true;
  arrive(frame);
}

void MovieClip::gotoAndStop(const std::string& label) {
  int f = resolveFrame(label);
  if (f < 1) {
    log("[runtime] " + (className.empty() ? name : className) + ": no frame label \"" + label + "\"");
    // An unknown label still stops the clip where it stands, whereas gotoAndPlay leaves the
    // playing state alone.
    playing_ = false;
    return;
  }
  gotoAndStop(f);
}

void MovieClip::gotoAndPlay(const std::string& label) {
  int f = resolveFrame(label);
  if (f < 1) {
    log("[runtime] " + (className.empty() ? name : className) + ": no frame label \"" + label + "\"");
    return;
  }
  gotoAndPlay(f);
}

void MovieClip::nextFrame() {
  playing_ = false;
  // On the last frame the clip only stops; its actions are not run again.
  if (frame_ < totalFrames_) arrive(frame_ + 1);
}

void MovieClip::prevFrame() {
  playing_ = false;
  if (frame_ > 1) arrive(frame_ - 1);
}

// A script added for the frame already shown waits for the next arrival there.
void MovieClip::addFrameScript(int frame, std::function<void()> fn) { scripts_[frame].push_back(std::move(fn)); }

void MovieClip::advance() {
  // A one-frame clip never re-arrives by ticking, so its actions do not repeat on every tick.
  if (!playing_ || totalFrames_ <= 1) return;
  arrive(frame_ >= totalFrames_ ? 1 : frame_ + 1);
}

void MovieClip::arrive(int frame) {
  // Needs totalFrames_ to be at least 1, which the constructor and setSymbol() ensure. In a clip
  // of 10 frames, 99 becomes 10 and 0 becomes 1.
  const int to = std::clamp(frame, 1, totalFrames_);
  // frame_ is 1 before anything is shown, so the count keeps the first arrival at frame 1 from
  // passing as a repeat.
  const bool again = arrivals_ > 0 && to == frame_;
  frame_ = to;
  ++arrivals_;
  syncChildren();
  // Actions can call arrive() again; the saved value gives the outer arrival its own flag back.
  const bool outer = repeatArrival_;
  repeatArrival_ = again;
  runActions();
  repeatArrival_ = outer;
}

void MovieClip::syncChildren() {
  if (!symbol_) return;
  // Children whose frame range no longer holds leave; the rest stay as they are.
  std::set<const void*> present;
  for (auto& c : children()) {
    // Children without a placement did not come from the timeline and are left alone.
    if (!c->timelinePlacement) continue;
    auto* p = static_cast<const art::Placement*>(c->timelinePlacement);
    if (frame_ < p->firstFrame || frame_ > p->lastFrame) removeChild(c.get());
    else present.insert(p);
  }
  for (const auto& p : symbol_->children) {
    if (frame_ < p.firstFrame || frame_ > p.lastFrame) continue;
    // The placement's address identifies its child, so a child that stays keeps its own state and
    // only has its keys applied.
    if (present.count(&p)) {
      for (auto& c : childList())
        if (c->timelinePlacement == &p) applyKeys(*c, p);
      continue;
    }
    // Not built yet: the child must be posed and added to this clip before its frame 1 actions
    // run.
    DisplayObjectPtr child = SymbolFactory::instance().create(lib_, p.symbol, /*build=*/false);
    if (!child) continue;
    child->name = p.name;
    child->timelineDepth = p.depth;
    child->timelinePlacement = &p;
    applyKeys(*child, p);
    int index = 0;
    for (auto& c : childList()) {
      // Goes after children of equal depth: among depths 1, 3, 7, a new 3 lands at index 2.
      if (c->timelineDepth > p.depth) break;
      ++index;
    }
    addChildAt(child, index);
    // A new clip starts at its frame 1, whose actions run now.
    if (auto clip = std::dynamic_pointer_cast<MovieClip>(child)) clip->build();
  }
}

// Takes the last key at or before the frame, which relies on keys being in frame order. Before the
// first key, that key's pose is held without tweening.
art::Transform MovieClip::transformAt(const art::Placement& p, int frame) {
  if (p.keys.empty()) return {};
  const art::Keyframe* k = &p.keys.front();
  const art::Keyframe* next = nullptr;
  for (size_t i = 0; i < p.keys.size(); ++i) {
    if (p.keys[i].frame <= frame) {
      k = &p.keys[i];
      next = i + 1 < p.keys.size() ? &p.keys[i + 1] : nullptr;
    }
  }
  art::Transform t = k->transform;
  if (k->tween && next && next->frame > k->frame) {
    // Keys at 10 and 20 give u = 0.5 on frame 15. Visibility is not mixed and holds the earlier
    // key's value.
    double u = double(frame - k->frame) / double(next->frame - k->frame);
    double e = ease(k->ease, std::clamp(u, 0.0, 1.0));
    const art::Transform& b = next->transform;
    auto mix = [e](double a, double z) { return a + (z - a) * e; };
    t.x = mix(t.x, b.x);
    t.y = mix(t.y, b.y);
    t.scaleX = mix(t.scaleX, b.scaleX);
    t.scaleY = mix(t.scaleY, b.scaleY);
    t.rotation = mix(t.rotation, b.rotation);
    t.alpha = mix(t.alpha, b.alpha);
  }
  return t;
}

void MovieClip::applyKeys(DisplayObject& child, const art::Placement& p) const {
  if (p.keys.empty()) return;
  const art::Transform t = transformAt(p, frame_);
  child.applyTimelineTransform(t.x, t.y, t.scaleX, t.scaleY, t.rotation, t.alpha, t.visible);
}

// Returns true when the verb is a built-in one, even if its argument is absent or names no frame;
// false passes the action on to the handler.
bool MovieClip::runBuiltin(const art::FrameAction& a) {
  if (a.verb == "stop") {
    stop();
  } else if (a.verb == "play") {
    play();
  } else if (a.verb == "gotoAndStop" || a.verb == "gotoAndPlay") {
    if (a.args.empty()) return true;
    int f = resolveFrame(a.args[0]);
    if (f < 1) {
      log("[runtime] " + a.pos.str() + ": no frame \"" + a.args[0] + "\" in " + className);
      return true;
    }
    if (a.verb == "gotoAndStop") gotoAndStop(f);
    else gotoAndPlay(f);
  } else {
    return false;
  }
  return true;
}

void MovieClip::runActions() {
  // Both are copied because an action may change them; any further arrival, even at the same
  // frame, ends this run.
  const int arrival = arrivals_;
  const int frame = frame_;
  auto self = weak_from_this();
  if (symbol_) {
    for (const auto& a : symbol_->actions) {
      if (a.frame != frame) continue;
      guard("frame action", [&] {
        if (runBuiltin(a)) return;
        if (auto& h = actionHandler()) {
          h(*this, a);
        } else {
          // Shared by all clips, so a verb is reported once per run of the program.
          static std::set<std::string> told;
          if (told.insert(a.verb).second) log("[runtime] " + a.pos.str() + ": no handler for frame action \"" + a.verb + "\"");
        }
      });
      // An action that jumped elsewhere ends this frame's actions.
      if (arrivals_ != arrival) return;
    }
  }
  auto it = scripts_.find(frame);
  if (it == scripts_.end()) return;
  // Copied because a script may add another to this same frame, which could move the vector's
  // storage during the loop.
  auto scripts = it->second;
  for (auto& fn : scripts) {
    guard("frame script", fn);
    if (arrivals_ != arrival) return;
  }
}

Value MovieClip::getProperty(const std::string& n) const {
  if (n == "currentFrame") return frame_;
  if (n == "totalFrames") return totalFrames_;
  if (n == "currentLabel") return currentLabel();
  if (n == "currentFrameLabel") return currentFrameLabel();
  if (n == "isPlaying") return playing_;
  return Container::getProperty(n);
}

bool MovieClip::setProperty(const std::string& n, const Value& v) {
  if (n == "currentFrame") {
    // Setting the property also stops the clip, and the value is clamped like any jump.
    gotoAndStop(static_cast<int>(v.toInt()));
    return true;
  }
  return Container::setProperty(n, v);
}

}  // namespace rt
