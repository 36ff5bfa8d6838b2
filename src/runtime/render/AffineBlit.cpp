#include "runtime/render/AffineBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/render/SpanBlend.h"

namespace rt {
namespace {

// Rasters and target areas up to this many pixels are prefetched whole
// before the walk.
constexpr size_t kMostPrefetched = 64 * 1024;
constexpr int kRowsAhead = 4;

struct RowSpan {
  int y, xs, xe;
  int64_t u, v;  // where the span's first pixel samples
};

// A bound on how far the fixed-point walk can stray from the exact mapping,
// in source pixels (the matrix rounded to 16.16, over a few thousand
// target pixels).
constexpr double kWalkError = 1.0 / 16;

// Roughly the x range [lo, hi) of target pixels whose centres map inside
// [0, size) along one source axis, given the source coordinate at x = 0 and
// its step; wide enough that it holds every pixel the fixed-point walk puts
// inside, which then decides.
void clipSpan(double start, double step, double size, double& lo, double& hi) {
  const double from = -kWalkError, to = size + kWalkError;
  if (std::fabs(step) < 1e-12) {
    if (start < from || start >= to) hi = lo;  // the whole row is outside
    return;
  }
  double a = (from - start) / step, b = (to - start) / step;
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
  // Sampling as pixman samples: the inverse matrix in 16.16 fixed point,
  // each target pixel's centre mapped through it, and the source pixel the
  // one the point lies in, a point on a border taking the pixel before it.
  auto fixed = [](double v) { return std::llround(v * 65536.0); };
  const int64_t fa = fixed(inv.a), fb = fixed(inv.b), fc = fixed(inv.c), fd = fixed(inv.d);
  const int64_t ftx = fixed(inv.tx), fty = fixed(inv.ty);
  const uint64_t maxU = uint64_t(src.width) << 16, maxV = uint64_t(src.height) << 16;
  // First each row's span: the pixels whose centres land inside the source.
  thread_local std::vector<RowSpan> spans;
  spans.clear();
  size_t covered = 0;
  for (int y = y0; y < y1; ++y) {
    const double cy = y + 0.5;
    double lo = xMin, hi = xMax;
    clipSpan(inv.a * 0.5 + inv.c * cy + inv.tx, inv.a, src.width, lo, hi);
    clipSpan(inv.b * 0.5 + inv.d * cy + inv.ty, inv.b, src.height, lo, hi);
    // One pixel of slack each side, then the fixed-point walk decides.
    int xs = std::max(xMin, int(std::floor(lo)) - 1);
    int xe = std::min(xMax, int(std::ceil(hi)) + 1);
    const int64_t py = (int64_t(y) << 16) + 0x8000;
    // Where pixel x samples: (fa * x + u0, fb * x + v0).
    const int64_t u0 = ((fa * 0x8000 + fc * py) >> 16) + ftx - 1;
    const int64_t v0 = ((fb * 0x8000 + fd * py) >> 16) + fty - 1;
    auto inside = [&](int x) { return uint64_t(fa * x + u0) < maxU && uint64_t(fb * x + v0) < maxV; };
    while (xs < xe && !inside(xs)) ++xs;
    while (xe > xs && !inside(xe - 1)) --xe;
    if (xs >= xe) continue;
    spans.push_back({y, xs, xe, fa * xs + u0, fb * xs + v0});
    covered += size_t(xe - xs);
  }
  // A turned walk crosses the source's rows at a slant, which the
  // processor's own prefetching cannot follow: from memory each new line
  // would stall the walk. Asking for the raster and the target's spans up
  // front streams them in (a large one's spans a few rows ahead).
  if (src.pixels.size() <= kMostPrefetched) span::prefetch(src.pixels.data(), src.pixels.size(), false);
  auto target = [&](const RowSpan& r) { return dst.pixels.data() + size_t(r.y) * size_t(dst.width) + r.xs; };
  const size_t ahead = covered <= kMostPrefetched ? spans.size() : size_t(kRowsAhead);
  for (size_t i = 0; i < std::min(ahead, spans.size()); ++i) span::prefetch(target(spans[i]), size_t(spans[i].xe - spans[i].xs), true);
  for (size_t i = 0; i < spans.size(); ++i) {
    if (i + ahead < spans.size()) span::prefetch(target(spans[i + ahead]), size_t(spans[i + ahead].xe - spans[i + ahead].xs), true);
    const RowSpan& r = spans[i];
    span::overWalk(target(r), src, r.xe - r.xs, span::Walk{r.u, r.v, fa, fb}, k);
  }
}

}  // namespace rt
