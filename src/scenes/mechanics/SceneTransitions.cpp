#include "scenes/mechanics/SceneTransitions.h"

#include "runtime/anim/Transitions.h"
#include "runtime/anim/Tween.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"

namespace ovrilla {
namespace {

void transition(const rt::DisplayObjectPtr& clip, rt::TransitionType type, rt::TransitionDirection dir, double ms,
                Done done) {
  rt::startTransition(clip, {type, dir, ms, rt::Ease::QuintOut}, std::move(done));
}

void missing(const char* what) { rt::log(std::string("[scenes] ") + what + ": no clip to move"); }

}  // namespace

void popIn(const rt::DisplayObjectPtr& clip, Done done) {
  if (!clip) return missing("pop-in");
  transition(clip, rt::TransitionType::Zoom, rt::TransitionDirection::In, POP_ZOOM_MS, {});
  transition(clip, rt::TransitionType::Photo, rt::TransitionDirection::In, POP_PHOTO_MS, std::move(done));
}

void popOut(const rt::DisplayObjectPtr& clip, Done done) {
  if (!clip) return missing("pop-out");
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
  const double photoEnd = delayMs + SLIDE_IN_PHOTO_MS, slideEnd = delayMs + durationMs;
  // The part that ends last reports the end of the whole.
  Done slideDone = slideEnd >= photoEnd ? std::move(done) : Done{};
  Done photoDone = slideEnd >= photoEnd ? Done{} : std::move(done);
  slide(clip, axis, to, durationMs, delayMs, std::move(slideDone));
  if (delayMs <= 0) {
    transition(clip, rt::TransitionType::Photo, rt::TransitionDirection::In, SLIDE_IN_PHOTO_MS, std::move(photoDone));
    return;
  }
  std::weak_ptr<rt::DisplayObject> weak = clip;
  rt::Loop::current().setTimeout(delayMs, [weak, photoDone] {
    if (auto c = weak.lock())
      transition(c, rt::TransitionType::Photo, rt::TransitionDirection::In, SLIDE_IN_PHOTO_MS, photoDone);
  });
}

void photoIn(const rt::DisplayObjectPtr& clip, double durationMs, Done done) {
  if (!clip) return missing("photo-in");
  transition(clip, rt::TransitionType::Photo, rt::TransitionDirection::In, durationMs, std::move(done));
}

void photoOut(const rt::DisplayObjectPtr& clip, double durationMs, Done done) {
  if (!clip) return missing("photo-out");
  transition(clip, rt::TransitionType::Photo, rt::TransitionDirection::Out, durationMs, std::move(done));
}

void fadeIn(const rt::DisplayObjectPtr& clip, double durationMs, Done done) {
  if (!clip) return missing("fade in");
  transition(clip, rt::TransitionType::Fade, rt::TransitionDirection::In, durationMs, std::move(done));
}

void fadeOut(const rt::DisplayObjectPtr& clip, double durationMs, Done done) {
  if (!clip) return missing("fade out");
  transition(clip, rt::TransitionType::Fade, rt::TransitionDirection::Out, durationMs, std::move(done));
}

}  // namespace ovrilla
