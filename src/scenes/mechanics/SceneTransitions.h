#pragma once
// The named transitions of the play scenes, on the runtime's tweens and
// transitions, all with the strong (quintic) ease-out:
//
//   pop-in     zoom in (1 s) and photo in (1.4 s) together
//   pop-out    zoom out (1 s)
//   slide      a tween of x or y to a value, with an optional start delay
//   slide-in   a slide together with a photo in (1 s)
//   photo-in / photo-out / fade in / fade out, duration per use
//
// An in-transition shows its clip when it starts; an out-transition leaves
// it hidden when it ends. `done` runs once when the whole transition is over
// (the longer part of a pop-in or slide-in); scenes pass a visit-bound step.
//
//   popIn(bubble, mechanics.bound([&] { ... }));
#include <functional>
#include <memory>

#include "runtime/display/DisplayObject.h"

namespace ovrilla {

enum class Axis { X, Y };

inline constexpr double POP_ZOOM_MS = 1000;
inline constexpr double POP_PHOTO_MS = 1400;
inline constexpr double SLIDE_IN_PHOTO_MS = 1000;

using Done = std::function<void()>;

void popIn(const rt::DisplayObjectPtr& clip, Done done = {});
void popOut(const rt::DisplayObjectPtr& clip, Done done = {});
void slide(const rt::DisplayObjectPtr& clip, Axis axis, double to, double durationMs, double delayMs = 0,
           Done done = {});
void slideIn(const rt::DisplayObjectPtr& clip, Axis axis, double to, double durationMs, double delayMs = 0,
             Done done = {});
void photoIn(const rt::DisplayObjectPtr& clip, double durationMs, Done done = {});
void photoOut(const rt::DisplayObjectPtr& clip, double durationMs, Done done = {});
void fadeIn(const rt::DisplayObjectPtr& clip, double durationMs, Done done = {});
void fadeOut(const rt::DisplayObjectPtr& clip, double durationMs, Done done = {});

}  // namespace ovrilla
