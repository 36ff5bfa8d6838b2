#pragma once
// Screen transitions on a display object: zoom, photo (the object appears out
// of a bright, overexposed picture, or fades into one) and fade, each in or
// out with a duration and an easing. An in-transition shows the object when
// it starts; an out-transition leaves it hidden when it ends, with its scale,
// alpha and filters put back.
#include <functional>

#include "runtime/anim/Tween.h"

namespace rt {

enum class TransitionType { Zoom, Photo, Fade };
enum class TransitionDirection { In, Out };

struct TransitionParams {
  TransitionType type = TransitionType::Fade;
  TransitionDirection direction = TransitionDirection::In;
  double durationMs = 1000;
  Ease ease = Ease::QuintOut;
};

TweenPtr startTransition(const DisplayObjectPtr& target, const TransitionParams& params,
                         std::function<void()> onDone = {});

}  // namespace rt
