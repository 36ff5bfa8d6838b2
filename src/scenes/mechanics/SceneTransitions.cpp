/*
 * Runs zoom, photo and fade transitions on clips so that a new one never builds on a half-finished
 * look. The public functions reject a null clip with a log line, and done is then not called.
 * Otherwise they call settle, which ends what is still running on that clip, and then transition,
 * which saves the look and starts the tween. That order matters, since the look must be read after
 * the old one is back. Plain slides go straight to the tweener and are not tracked here, so settle
 * does not stop them.
 */
#include "scenes/mechanics/SceneTransitions.h"

#include <map>
#include <vector>

#include "runtime/anim/Transitions.h"
#include "runtime/anim/Tween.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"

namespace ovrilla {
namespace {

// The transitions running on each clip, with the clip's look before they
// began. A new transition on a clip stops the ones still running there and
// puts that look back first: a bubble that pops in while its pop-out is
// still on would otherwise be hidden when the pop-out ends.
struct Running {
  std::weak_ptr<rt::DisplayObject> clip;
  std::vector<rt::TweenPtr> tweens;
  double scaleX = 1, scaleY = 1, alpha = 1;
  std::vector<rt::ColorMatrix> filters;
};
std::map<const rt::DisplayObject*, Running>& running() {
  static std::map<const rt::DisplayObject*, Running> all;
  return all;
}

// Restores the saved look only if a tween is still live; after a finished pop-out the clip keeps
// its end state. The clip's own entry goes either way, so the next transition saves a fresh look.
void settle(const rt::DisplayObjectPtr& clip) {
  auto& all = running();
  for (auto it = all.begin(); it != all.end();) {
    auto owner = it->second.clip.lock();
    bool live = false;
    for (auto& t : it->second.tweens) live = live || (t && t->running());
    if (owner && owner == clip && live) {
      for (auto& t : it->second.tweens)
        if (t) t->stop();
      clip->setScaleX(it->second.scaleX);
      clip->setScaleY(it->second.scaleY);
      clip->setAlpha(it->second.alpha);
      clip->setFilters(it->second.filters);
    }
    // The same pass drops entries of destroyed clips and finished transitions, which keeps the
    // static map from growing.
    if (!owner || owner == clip || !live) {
      it = all.erase(it);
    } else {
      ++it;
    }
  }
}

void transition(const rt::DisplayObjectPtr& clip, rt::TransitionType type, rt::TransitionDirection dir, double ms,
                Done done) {
  auto& all = running();
  auto it = all.find(clip.get());
  // The look is saved once per group: in a pop-in the photo joins the zoom's entry, because the
  // zoom may already have changed the scale. The owner check guards against a new clip at a
  // destroyed clip's address.
  if (it == all.end() || it->second.clip.lock() != clip) {
    Running r;
    r.clip = clip;
    r.scaleX = clip->scaleX();
    r.scaleY = clip->scaleY();
    r.alpha = clip->alpha();
    r.filters = clip->filters();
    it = all.insert_or_assign(clip.get(), std::move(r)).first;
  }
  it->second.tweens.push_back(rt::startTransition(clip, {type, dir, ms, rt::Ease::QuintOut}, std::move(done)));
}

void missing(const char* what) { rt::log(std::string("[scenes] ") + what + ": no clip to move"); }

}  // namespace

void popIn(const rt::DisplayObjectPtr& clip, Done done) {
  if (!clip) return missing("pop-in");
  settle(clip);
  transition(clip, rt::TransitionType::Zoom, rt::TransitionDirection::In, POP_ZOOM_MS, {});
  transition(clip, rt::TransitionType::Photo, rt::TransitionDirection::In, POP_PHOTO_MS, std::move(done));
}

void popOut(const rt::DisplayObjectPtr& clip, Done done) {
  if (!clip) return missing("pop-out");
  settle(clip);
  transition(clip, rt::TransitionType::Zoom, rt::TransitionDirection::Out, POP_ZOOM_MS, std::move(done));
}

void slide(const rt::DisplayObjectPtr& clip, Axis axis, double to, double durationMs, double delayMs, Done done) {
  if (!clip) return missing("slide");
  rt::TweenTo target;
  (axis == Axis::X ? target.x : target.y) = to;
  rt::Tweener::instance().to(clip, durationMs, target, rt::Ease::QuintOut, std::move(done), delayMs);
}

void slideIn(const rt::DisplayObjectPtr& clip, Axis axis, double to, double durationMs, double delayMs, Done done) {
  if (!clip) return missing("slide-in");
  // With a delay of 200 and a duration of 600 the slide ends at 800 and the photo at 1200, so the
  // photo gets done. On a tie the slide gets it.
  const double photoEnd = delayMs + SLIDE_IN_PHOTO_MS, slideEnd = delayMs + durationMs;
  // The part that ends last reports the end of the whole.
  Done slideDone = slideEnd >= photoEnd ? std::move(done) : Done{};
  Done photoDone = slideEnd >= photoEnd ? Done{} : std::move(done);
  slide(clip, axis, to, durationMs, delayMs, std::move(slideDone));
  if (delayMs <= 0) {
    settle(clip);
    transition(clip, rt::TransitionType::Photo, rt::TransitionDirection::In, SLIDE_IN_PHOTO_MS, std::move(photoDone));
    return;
  }
  std::weak_ptr<rt::DisplayObject> weak = clip;
  // Settling waits for the delay too, so the look is the one the clip has when the photo starts.
  // The weak pointer lets the clip be destroyed meanwhile; its photo is then skipped.
  rt::Loop::current().setTimeout(delayMs, [weak, photoDone] {
    if (auto c = weak.lock()) {
      settle(c);
      transition(c, rt::TransitionType::Photo, rt::TransitionDirection::In, SLIDE_IN_PHOTO_MS, photoDone);
    }
  });
}

void photoIn(const rt::DisplayObjectPtr& clip, double durationMs, Done done) {
  if (!clip) return missing("photo-in");
  settle(clip);
  transition(clip, rt::TransitionType::Photo, rt::TransitionDirection::In, durationMs, std::move(done));
}

void photoOut(const rt::DisplayObjectPtr& clip, double durationMs, Done done) {
  if (!clip) return missing("photo-out");
  settle(clip);
  transition(clip, rt::TransitionType::Photo, rt::TransitionDirection::Out, durationMs, std::move(done));
}

void fadeIn(const rt::DisplayObjectPtr& clip, double durationMs, Done done) {
  if (!clip) return missing("fade in");
  settle(clip);
  transition(clip, rt::TransitionType::Fade, rt::TransitionDirection::In, durationMs, std::move(done));
}

void fadeOut(const rt::DisplayObjectPtr& clip, double durationMs, Done done) {
  if (!clip) return missing("fade out");
  settle(clip);
  transition(clip, rt::TransitionType::Fade, rt::TransitionDirection::Out, durationMs, std::move(done));
}

}  // namespace ovrilla
