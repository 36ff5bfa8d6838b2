#include "runtime/render/AffineBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rt {
namespace {

// a * b / 255 on the four bytes of a premultiplied word, rounded as pixman
// rounds.
inline uint32_t scaleWord(uint32_t p, uint32_t k) {
  uint32_t rb = (p & 0xff00ffu) * k + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
  uint32_t ag = ((p >> 8) & 0xff00ffu) * k + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xff00ffu)) & 0xff00ff00u;
  return rb | ag;
}

inline uint32_t over(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 0xff) return s;
  if (a == 0) return d;
  return s + scaleWord(d, 255 - a);
}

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
  // Sampling as pixman samples: the inverse matrix in 16.16 fixed point,
  // each target pixel's centre mapped through it, and the source pixel the
  // one the point lies in, a point on a border taking the pixel before it.
  auto fixed = [](double v) { return std::llround(v * 65536.0); };
  const int64_t fa = fixed(inv.a), fb = fixed(inv.b), fc = fixed(inv.c), fd = fixed(inv.d);
  const int64_t ftx = fixed(inv.tx), fty = fixed(inv.ty);
  const int64_t maxU = int64_t(src.width) << 16, maxV = int64_t(src.height) << 16;
  for (int y = y0; y < y1; ++y) {
    const double cy = y + 0.5;
    double lo = xMin, hi = xMax;
    clipSpan(inv.a * 0.5 + inv.c * cy + inv.tx, inv.a, src.width, lo, hi);
    clipSpan(inv.b * 0.5 + inv.d * cy + inv.ty, inv.b, src.height, lo, hi);
    // One pixel of slack each side: the fixed-point walk decides.
    const int xs = std::max(xMin, int(std::floor(lo)) - 1);
    const int xe = std::min(xMax, int(std::ceil(hi)) + 1);
    if (xs >= xe) continue;
    const int64_t px = (int64_t(xs) << 16) + 0x8000, py = (int64_t(y) << 16) + 0x8000;
    int64_t u = ((fa * px + fc * py) >> 16) + ftx - 1;
    int64_t v = ((fb * px + fd * py) >> 16) + fty - 1;
    uint32_t* out = dst.pixels.data() + size_t(y) * size_t(dst.width);
    for (int x = xs; x < xe; ++x, u += fa, v += fb) {
      if (u < 0 || v < 0 || u >= maxU || v >= maxV) continue;
      uint32_t s = src.pixels[size_t(v >> 16) * size_t(src.width) + size_t(u >> 16)];
      if (k != 255) s = scaleWord(s, k);
      out[x] = over(s, out[x]);
    }
  }
}

}  // namespace rt
