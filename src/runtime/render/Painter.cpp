/*
 * Hashes a colour matrix, rounded to steps of 1/4096, into a cache key; null gives 0, and the last
 * bit set keeps real filters apart from it.
 */
#include "runtime/render/Painter.h"

#include <cmath>

namespace rt {

size_t colorMatrixKey(const ColorMatrix* f) {
  if (!f) return 0;
  size_t h = 1469598103934665603ull;
  for (double v : f->m) {
    long long q = std::llround(v * 4096);
    h = (h ^ static_cast<size_t>(q)) * 1099511628211ull;
  }
  return h | 1;
}

}  // namespace rt
