/*
 * Advances the stroke's state from presses, movements and releases that happen in the stroke
 * frame.
 */
#include "scenes/mechanics/StrokeGesture.h"

namespace ovrilla {

void StrokeGesture::press(bool inStrokeFrame) {
  if (inStrokeFrame && state_ != 3) pressed_ = true;
}

bool StrokeGesture::move(bool inStrokeFrame, bool overStart, bool overEnd) {
  bool completed = false;
  if (inStrokeFrame && state_ != 3) {
    if (pressed_ && overStart && state_ == 0) state_ = 1;
    // One movement over both markers takes state 0 to 2 at most; completing needs another
    // movement.
    if (overEnd && state_ == 1) {
      state_ = 2;
    } else if (overEnd && state_ == 2) {
      state_ = 3;
      completed = true;
    }
  }
  pressed_ = false;
  return completed;
}

void StrokeGesture::release(bool inStrokeFrame) {
  if (inStrokeFrame) state_ = 0;
}

}  // namespace ovrilla
