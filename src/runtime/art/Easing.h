/*
 * Picks one formula per curve and leaves t unclamped, as the caller gave it.
 */
#pragma once
// Easing curves: map progress 0..1 to eased progress 0..1.
#include <cmath>

#include "runtime/art/SymbolModel.h"

namespace rt {

using art::Ease;

inline double ease(Ease e, double t) {
  switch (e) {
    case Ease::None: return t >= 1 ? 1 : 0;
    case Ease::Linear: return t;
    case Ease::QuintOut: { double u = t - 1; return u * u * u * u * u + 1; }
    case Ease::QuadIn: return t * t;
    case Ease::QuadOut: return -t * (t - 2);
    // Both halves give 0.5 at t = 0.5, so the curve does not jump there.
    case Ease::QuadInOut: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::SineInOut: return -0.5 * (std::cos(M_PI * t) - 1);
  }
  return t;
}

}  // namespace rt
