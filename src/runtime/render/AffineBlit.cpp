#include "runtime/render/AffineBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/render/SpanBlend.h"

namespace rt {
namespace {

// Rasters and target areas up to this many pixels are prefetched whole
// before the walk.
constexpr size_t kMostPrefetched = 64 * 1024;
constexpr int kRowsAhead = 4;

// The x range [lo, hi) of target pixels whose centres map inside [0, size)
// along one source axis, given the source coordinate at x = 0 and its step.
void clipSpan(double start, double step, double size, double& lo, double& hi) {
  if (std::fabs(step) < 1e-12) {
    if (start < 0 || start >= size) hi = lo;  // the whole row is outside
    return;
  }
  double a = (0 - start) / step, b = (size - start) / step;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

}  // namespace

void blitNearestOver(Image& dst, const Image& src, const Matrix& m, double alpha) {
  if (dst.empty() || src.empty()) return;
  const double det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-12 || !std::isfinite(det)) return;
  const uint32_t k = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  if (k == 0) return;
  const Matrix inv = m.inverted();
  // Target rows the raster can reach.
  const Rect box = m.mapRect(Rect{0, 0, double(src.width), double(src.height)});
  const int y0 = std::max(0, int(std::floor(box.top())));
  const int y1 = std::min(dst.height, int(std::ceil(box.bottom())));
  const int xMin = std::max(0, int(std::floor(box.left())));
  const int xMax = std::min(dst.width, int(std::ceil(box.right())));
  if (y0 >= y1 || xMin >= xMax) return;
  // A turned walk crosses the source's rows at a slant, which the
  // processor's own prefetching cannot follow: from memory each new line
  // would stall the walk. Asking for the raster and the target's rows up
  // front streams them in (a large one's rows a few at a time).
  if (src.pixels.size() <= kMostPrefetched) span::prefetch(src.pixels.data(), src.pixels.size(), false);
  auto targetRow = [&](int y) { return dst.pixels.data() + size_t(y) * size_t(dst.width) + xMin; };
  const int ahead = size_t(xMax - xMin) * size_t(y1 - y0) <= kMostPrefetched ? y1 - y0 : kRowsAhead;
  for (int y = y0; y < std::min(y1, y0 + ahead); ++y) span::prefetch(targetRow(y), size_t(xMax - xMin), true);
  // Sampling as pixman samples: the inverse matrix in 16.16 fixed point,
  // each target pixel's centre mapped through it, and the source pixel the
  // one the point lies in, a point on a border taking the pixel before it.
  auto fixed = [](double v) { return std::llround(v * 65536.0); };
  const int64_t fa = fixed(inv.a), fb = fixed(inv.b), fc = fixed(inv.c), fd = fixed(inv.d);
  const int64_t ftx = fixed(inv.tx), fty = fixed(inv.ty);
  const int64_t maxU = int64_t(src.width) << 16, maxV = int64_t(src.height) << 16;
  for (int y = y0; y < y1; ++y) {
    if (y + ahead < y1) span::prefetch(targetRow(y + ahead), size_t(xMax - xMin), true);
    const double cy = y + 0.5;
    double lo = xMin, hi = xMax;
    clipSpan(inv.a * 0.5 + inv.c * cy + inv.tx, inv.a, src.width, lo, hi);
    clipSpan(inv.b * 0.5 + inv.d * cy + inv.ty, inv.b, src.height, lo, hi);
    // One pixel of slack each side: the fixed-point walk decides.
    const int xs = std::max(xMin, int(std::floor(lo)) - 1);
    const int xe = std::min(xMax, int(std::ceil(hi)) + 1);
    if (xs >= xe) continue;
    const int64_t px = (int64_t(xs) << 16) + 0x8000, py = (int64_t(y) << 16) + 0x8000;
    const int64_t u = ((fa * px + fc * py) >> 16) + ftx - 1;
    const int64_t v = ((fb * px + fd * py) >> 16) + fty - 1;
    // The steps of the walk that land inside the source, found once for the
    // row so that the blend runs without a test per pixel.
    int first = 0, end = xe - xs;
    span::keepInside(u, fa, 0, maxU, first, end);
    span::keepInside(v, fb, 0, maxV, first, end);
    uint32_t* out = dst.pixels.data() + size_t(y) * size_t(dst.width) + xs + first;
    span::overWalk(out, src, end - first, span::Walk{u + first * fa, v + first * fb, fa, fb}, k);
  }
}

}  // namespace rt
