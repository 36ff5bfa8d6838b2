#pragma once
// Premultiplied "over" along one target row, the inner loop of the software
// painter's own blits: a run of source pixels laid on the row as it is (a
// raster on whole pixels at its own size), or a source walked in 16.16
// fixed point (a turned or scaled raster, sampled nearest). The rounding is
// pixman's, so a row drawn here matches the one Cairo draws bit for bit.
//
// Each has a plain version and, on x86-64, SSE2 and AVX2 ones picked by what
// the processor runs; all give the same pixels.
//
//   rt::span::over(row + x, raster.pixels.data() + sx, n, 255);
#include <cstdint>

#include "runtime/core/Image.h"

namespace rt::span {

enum class Simd { Plain, Sse2, Avx2 };

// The widest kind this processor runs.
Simd best();
// Whether this processor runs the kind (Plain always).
bool runs(Simd kind);

// dst[i] = (src[i] scaled by alpha/255) over dst[i], for i in [0, n).
void over(uint32_t* dst, const uint32_t* src, int n, uint32_t alpha, Simd kind = best());

// Where a span of target pixels samples its source: pixel i takes the source
// pixel (u + i*du, v + i*dv) >> 16. Every sample must lie inside src.
struct Walk {
  int64_t u, v, du, dv;
};
// dst[i] = (that source pixel scaled by alpha/255) over dst[i], i in [0, n).
void overWalk(uint32_t* dst, const Image& src, int n, Walk w, uint32_t alpha, Simd kind = best());

// dst[i] = value for i in [0, n).
void fill(uint32_t* dst, int n, uint32_t value, Simd kind = best());

// Asks the processor to bring the n pixels at p into its cache, to be read
// (into the nearest level) or written soon; no effect on the pixels.
inline void prefetch(const uint32_t* p, size_t n, bool forWriting) {
  const char* at = reinterpret_cast<const char*>(p);
  const char* end = at + n * 4;
  for (; at < end; at += 64) forWriting ? __builtin_prefetch(at, 1, 2) : __builtin_prefetch(at, 0, 3);
  if (n) forWriting ? __builtin_prefetch(end - 1, 1, 2) : __builtin_prefetch(end - 1, 0, 3);
}

}  // namespace rt::span
