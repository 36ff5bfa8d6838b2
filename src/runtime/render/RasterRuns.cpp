#include "runtime/render/RasterRuns.h"

#include <algorithm>

#include "runtime/render/SpanBlend.h"

namespace rt {
namespace {

// Clear gaps shorter than this stay inside a blended run: a run costs more
// to start than a few clear pixels cost to blend (which leaves them as they
// were).
constexpr int kShortestGap = 8;
// One opaque colour over at least this many pixels is filled.
constexpr int kShortestFill = 16;
// Rasters up to this many pixels are prefetched whole before they are drawn.
constexpr size_t kMostPrefetched = 64 * 1024;
constexpr int kRowsAhead = 4;

void addBlendedAndFilled(const uint32_t* px, int from, int to, std::vector<RasterRuns::Run>& out) {
  int start = from;
  for (int x = from; x < to;) {
    const uint32_t p = px[x];
    int e = x + 1;
    if ((p >> 24) == 0xff)
      while (e < to && px[e] == p) ++e;
    if (e - x >= kShortestFill) {
      if (x > start) out.push_back({start, x - start, 0});
      out.push_back({x, e - x, p});
      start = e;
    }
    x = e;
  }
  if (to > start) out.push_back({start, to - start, 0});
}

}  // namespace

RasterRuns RasterRuns::of(const Image& raster) {
  RasterRuns r;
  if (raster.empty()) return r;
  r.rowStart_.reserve(size_t(raster.height) + 1);
  for (int y = 0; y < raster.height; ++y) {
    r.rowStart_.push_back(uint32_t(r.runs_.size()));
    const uint32_t* px = raster.pixels.data() + size_t(y) * size_t(raster.width);
    int x = 0;
    while (x < raster.width) {
      while (x < raster.width && px[x] == 0) ++x;
      if (x == raster.width) break;
      // A stretch with something in it, running on over short gaps.
      int end = x + 1, lastSet = x;
      while (end < raster.width && end - lastSet <= kShortestGap) {
        if (px[end] != 0) lastSet = end;
        ++end;
      }
      addBlendedAndFilled(px, x, lastSet + 1, r.runs_);
      x = lastSet + 1;
    }
  }
  r.rowStart_.push_back(uint32_t(r.runs_.size()));
  return r;
}

void RasterRuns::drawOver(Image& dst, const Image& raster, int x, int y, uint32_t alpha) const {
  if (alpha == 0 || rowStart_.size() != size_t(raster.height) + 1) return;
  const int r0 = std::max(0, -y), r1 = std::min(raster.height, dst.height - y);
  // Row r's pixels, each run cut to the target, to prefetch or to draw.
  auto eachRun = [&](int r, auto&& f) {
    uint32_t* out = dst.pixels.data() + size_t(r + y) * size_t(dst.width) + x;
    const uint32_t* in = raster.pixels.data() + size_t(r) * size_t(raster.width);
    for (uint32_t i = rowStart_[size_t(r)]; i < rowStart_[size_t(r) + 1]; ++i) {
      const Run& run = runs_[i];
      const int a = std::max(run.x, -x), b = std::min(run.x + run.length, dst.width - x);
      if (a < b) f(run, out + a, in + a, b - a);
    }
  };
  // From memory, each row's first touch would stall the blend: a small
  // raster's rows are asked for up front, a large one's a few rows ahead.
  auto prefetchRow = [&](int r) {
    eachRun(r, [&](const Run& run, uint32_t* out, const uint32_t* in, int n) {
      span::prefetch(out, size_t(n), true);
      if (!run.fill || alpha != 255) span::prefetch(in, size_t(n), false);
    });
  };
  const int ahead = raster.pixels.size() <= kMostPrefetched ? r1 - r0 : kRowsAhead;
  for (int r = r0; r < std::min(r1, r0 + ahead); ++r) prefetchRow(r);
  for (int r = r0; r < r1; ++r) {
    if (r + ahead < r1) prefetchRow(r + ahead);
    eachRun(r, [&](const Run& run, uint32_t* out, const uint32_t* in, int n) {
      if (run.fill && alpha == 255)
        span::fill(out, n, run.fill);
      else
        span::over(out, in, n, alpha);
    });
  }
}

std::vector<RasterRuns::Run> RasterRuns::row(int y) const {
  if (y < 0 || size_t(y) + 1 >= rowStart_.size()) return {};
  return {runs_.begin() + rowStart_[size_t(y)], runs_.begin() + rowStart_[size_t(y) + 1]};
}

}  // namespace rt
