#pragma once
// Hiding and showing the system pointer (the drag cursor of a scene replaces it).
#include "runtime/display/Stage.h"

namespace rt::Mouse {

inline void hide() {
  if (Stage* s = Stage::current()) s->pointerHidden = true;
}
inline void show() {
  if (Stage* s = Stage::current()) s->pointerHidden = false;
}
inline bool hidden() { return Stage::current() && Stage::current()->pointerHidden; }

}  // namespace rt::Mouse
