/*
 * Blends, samples and fills rows of premultiplied pixels, with one public function for each job
 * choosing a plain, SSE2 or AVX2 loop. The wide loops take whole blocks and hand what is left to
 * the next narrower one, AVX2 to SSE2 and SSE2 to plain, so every length is covered. The
 * arithmetic has to agree exactly between them, or a row would change in shade where one loop
 * hands over to the next. No state is shared but the processor check, made once.
 */
#include "runtime/render/SpanBlend.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
// Left undefined on other processors, where #if reads it as 0 and each switch below keeps just its
// default case.
#define OVRILLA_SPAN_X86 1
#endif

namespace rt::span {
namespace {

// a * k / 255 on the four bytes of a word, rounded as pixman rounds.
inline uint32_t mulWord(uint32_t p, uint32_t k) {
  // Two channels share a word, 16 bits apart. The largest sum, 255 * 255 + 128 = 65153, fits in 16
  // bits, so nothing carries into the neighbour. For 200 * 128: 25728, plus its own high byte 100,
  // shifted down by 8, gives 100.
  uint32_t rb = (p & 0xff00ffu) * k + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
  // Alpha and green are already in place after the sum, so they are masked without the last shift.
  uint32_t ag = ((p >> 8) & 0xff00ffu) * k + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xff00ffu)) & 0xff00ff00u;
  return rb | ag;
}

// Byte-wise saturating x + y on two bytes held at bits 0 and 16.
inline uint32_t addPairs(uint32_t x, uint32_t y) {
  // A sum past 255 leaves a 1 just above its byte, and the subtraction turns that into eight ones:
  // 200 + 100 = 0x12c, 0x100 - 1 = 0xff, and the OR gives 255. Without overflow the OR only sets
  // bits that the mask removes.
  uint32_t t = x + y;
  t |= 0x10000100u - ((t >> 8) & 0xff00ffu);
  return t & 0xff00ffu;
}

// Source plus target times (255 - source alpha) / 255. Half red 0x80800000 over blue 0xff0000ff
// gives 0xff80007f. The sum can only saturate when a source channel exceeds its alpha.
inline uint32_t overWord(uint32_t s, uint32_t d) {
  const uint32_t t = mulWord(d, 255 - (s >> 24));
  return addPairs(s & 0xff00ffu, t & 0xff00ffu) | (addPairs((s >> 8) & 0xff00ffu, (t >> 8) & 0xff00ffu) << 8);
}

// Faded is a template parameter so the loop carries no test for it; when false, k is not read.
template <bool Faded>
void overPlain(uint32_t* dst, const uint32_t* src, int n, uint32_t k) {
  for (int i = 0; i < n; ++i) {
    uint32_t s = src[i];
    if (Faded) s = mulWord(s, k);
    dst[i] = overWord(s, dst[i]);
  }
}

template <bool Faded>
void walkPlain(uint32_t* dst, const uint32_t* px, size_t w, int n, Walk s, uint32_t k) {
  for (int i = 0; i < n; ++i, s.u += s.du, s.v += s.dv) {
    uint32_t p = px[size_t(s.v >> 16) * w + size_t(s.u >> 16)];
    if (Faded) p = mulWord(p, k);
    dst[i] = overWord(p, dst[i]);
  }
}

#if OVRILLA_SPAN_X86
// Four pixels: x * k / 255 per channel on 16-bit lanes, pixman's rounding.
inline __m128i mul16(__m128i x, __m128i k) {
  // Taking the high half of t * 0x101 equals (t + (t >> 8)) >> 8, the step mulWord does with
  // shifts. The saturating add never saturates, as t stays at or below 65153.
  return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, k), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x101));
}
// Copies each pixel's alpha, the highest of its four lanes, over all four, so one multiply serves
// every channel.
inline __m128i alphas16(__m128i x) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
inline __m128i scale4(__m128i s, __m128i k) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(mul16(_mm_unpacklo_epi8(s, zero), k), mul16(_mm_unpackhi_epi8(s, zero), k));
}
// For lanes holding 0 to 255, the XOR with 0xff is 255 - alpha.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(0xff);
  const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
  const __m128i dl = mul16(_mm_unpacklo_epi8(d, zero), _mm_xor_si128(alphas16(sl), ff));
  const __m128i dh = mul16(_mm_unpackhi_epi8(d, zero), _mm_xor_si128(alphas16(sh), ff));
  return _mm_adds_epu8(s, _mm_packus_epi16(dl, dh));
}

template <bool Faded>
void overSse2(uint32_t* dst, const uint32_t* src, int n, uint32_t k) {
  const __m128i k16 = _mm_set1_epi16(short(k)), zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (Faded) s = scale4(s, k16);
    // A clear source would give back the target unchanged, so skipping saves its load and store.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xffff) continue;  // nothing to lay down
    __m128i* d = reinterpret_cast<__m128i*>(dst + i);
    // The mask has one bit per byte, and 0x8888 picks the four alpha bytes. The colour bytes may
    // hold anything.
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, ones)) & 0x8888) == 0x8888)
      _mm_storeu_si128(d, s);  // opaque: covers what lay there
    else
      _mm_storeu_si128(d, over4(s, _mm_loadu_si128(d)));
  }
  // At most three pixels remain.
  overPlain<Faded>(dst + i, src + i, n - i, k);
}

template <bool Faded>
void walkSse2(uint32_t* dst, const uint32_t* px, size_t w, int n, Walk s, uint32_t k) {
  const __m128i k16 = _mm_set1_epi16(short(k));
  int i = 0;
  // Positions stay in 64 bits here, so this loop also serves walks too large for the AVX2 one.
  auto at = [&](int64_t u, int64_t v) { return int(px[size_t(v >> 16) * w + size_t(u >> 16)]); };
  for (; i + 4 <= n; i += 4) {
    const int64_t u = s.u, v = s.v, du = s.du, dv = s.dv;
    __m128i p = _mm_setr_epi32(at(u, v), at(u + du, v + dv), at(u + 2 * du, v + 2 * dv), at(u + 3 * du, v + 3 * dv));
    s.u += 4 * du;
    s.v += 4 * dv;
    if (Faded) p = scale4(p, k16);
    __m128i* d = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(d, over4(p, _mm_loadu_si128(d)));
  }
  walkPlain<Faded>(dst + i, px, w, n - i, s, k);
}

// Every AVX2 loop clears the registers' upper halves before it hands its
// tail to the SSE2 code. The compiler does not do it on a tail call, and
// left dirty they slow every later SSE instruction of the process (zlib's
// screenshot compression ran 60 % slower).
__attribute__((target("avx2"))) inline void leaveAvx() { _mm256_zeroupper(); }

// The same on eight pixels: AVX2 works on two independent 128-bit halves,
// which the unpack and pack below keep apart, so the lanes line up again.
__attribute__((target("avx2"))) inline __m256i mul16x(__m256i x, __m256i k) {
  return _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(x, k), _mm256_set1_epi16(0x80)),
                            _mm256_set1_epi16(0x101));
}
__attribute__((target("avx2"))) inline __m256i alphas16x(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
// The low unpack takes pixels 0, 1, 4, 5 and the high one 2, 3, 6, 7; the pack puts them back as 0
// to 7.
__attribute__((target("avx2"))) inline __m256i scale8(__m256i s, __m256i k) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(mul16x(_mm256_unpacklo_epi8(s, zero), k), mul16x(_mm256_unpackhi_epi8(s, zero), k));
}
__attribute__((target("avx2"))) inline __m256i over8(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256(), ff = _mm256_set1_epi16(0xff);
  const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
  const __m256i dl = mul16x(_mm256_unpacklo_epi8(d, zero), _mm256_xor_si256(alphas16x(sl), ff));
  const __m256i dh = mul16x(_mm256_unpackhi_epi8(d, zero), _mm256_xor_si256(alphas16x(sh), ff));
  return _mm256_adds_epu8(s, _mm256_packus_epi16(dl, dh));
}

template <bool Faded>
__attribute__((target("avx2"))) void overAvx2(uint32_t* dst, const uint32_t* src, int n, uint32_t k) {
  const __m256i k16 = _mm256_set1_epi16(short(k)), zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(-1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (Faded) s = scale8(s, k16);
    if (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(s, zero))) == 0xffffffffu) continue;
    __m256i* d = reinterpret_cast<__m256i*>(dst + i);
    if ((uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(s, ones))) & 0x88888888u) == 0x88888888u)
      _mm256_storeu_si256(d, s);
    else
      _mm256_storeu_si256(d, over8(s, _mm256_loadu_si256(d)));
  }
  leaveAvx();
  overSse2<Faded>(dst + i, src + i, n - i, k);
}

// Where eight pixels sample is worked out on 32-bit lanes, which holds
// while the walk stays below 2^31 in 16.16 (a source under 32768 pixels
// each way, checked by the caller) and eight steps fit in a lane.
template <bool Faded>
__attribute__((target("avx2"))) void walkAvx2(uint32_t* dst, const uint32_t* px, size_t w, int n, Walk s,
                                              uint32_t k) {
  const __m256i k16 = _mm256_set1_epi16(short(k));
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), width = _mm256_set1_epi32(int(w));
  // Lane i starts at u + i * du, and each block then moves all lanes on by eight steps.
  __m256i u = _mm256_add_epi32(_mm256_set1_epi32(int(s.u)), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(s.du))));
  __m256i v = _mm256_add_epi32(_mm256_set1_epi32(int(s.v)), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(s.dv))));
  const __m256i du = _mm256_set1_epi32(int(8 * s.du)), dv = _mm256_set1_epi32(int(8 * s.dv));
  alignas(32) uint32_t at[8];
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // Row times width plus column: v = 2.5, u = 7.25 and a width of 100 give 207. The logical
    // shift relies on positions not being negative.
    const __m256i index =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), width), _mm256_srli_epi32(u, 16));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    u = _mm256_add_epi32(u, du);
    v = _mm256_add_epi32(v, dv);
    __m256i p = _mm256_setr_epi32(int(px[at[0]]), int(px[at[1]]), int(px[at[2]]), int(px[at[3]]), int(px[at[4]]),
                                  int(px[at[5]]), int(px[at[6]]), int(px[at[7]]));
    if (Faded) p = scale8(p, k16);
    __m256i* d = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(d, over8(p, _mm256_loadu_si256(d)));
  }
  // The lanes are not carried out of the loop, so the walk is moved on by the pixels done. With n
  // = 21 that is 16 steps; SSE2 then takes four pixels and the plain loop one.
  s.u += int64_t(i) * s.du;
  s.v += int64_t(i) * s.dv;
  leaveAvx();
  walkSse2<Faded>(dst + i, px, w, n - i, s, k);
}

void fillSse2(uint32_t* dst, int n, uint32_t value) {
  const __m128i v = _mm_set1_epi32(int(value));
  int i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
  for (; i < n; ++i) dst[i] = value;
}

__attribute__((target("avx2"))) void fillAvx2(uint32_t* dst, int n, uint32_t value) {
  const __m256i v = _mm256_set1_epi32(int(value));
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
  leaveAvx();
  fillSse2(dst + i, n - i, value);
}
#endif

}  // namespace

Simd best() {
#if OVRILLA_SPAN_X86
  // Every x86-64 processor has SSE2, so only AVX2 needs asking for.
  static const Simd kind = __builtin_cpu_supports("avx2") ? Simd::Avx2 : Simd::Sse2;
  return kind;
#else
  return Simd::Plain;
#endif
}

// Relies on Simd being declared from narrowest to widest.
bool runs(Simd kind) { return kind <= best(); }

void fill(uint32_t* dst, int n, uint32_t value, Simd kind) {
  if (n <= 0) return;
  // The kind is not checked against the processor: a caller naming one itself must ask runs()
  // first, or the process may stop on an illegal instruction.
  switch (kind) {
#if OVRILLA_SPAN_X86
    case Simd::Avx2:
      return fillAvx2(dst, n, value);
    case Simd::Sse2:
      return fillSse2(dst, n, value);
#endif
    default:
      std::fill(dst, dst + n, value);
  }
}

void over(uint32_t* dst, const uint32_t* src, int n, uint32_t alpha, Simd kind) {
  if (n <= 0 || alpha == 0) return;
  // An alpha above 255 counts as 255, as it takes the unscaled path.
  const bool faded = alpha < 255;
  switch (kind) {
#if OVRILLA_SPAN_X86
    case Simd::Avx2:
      return faded ? overAvx2<true>(dst, src, n, alpha) : overAvx2<false>(dst, src, n, alpha);
    case Simd::Sse2:
      return faded ? overSse2<true>(dst, src, n, alpha) : overSse2<false>(dst, src, n, alpha);
#endif
    default:
      return faded ? overPlain<true>(dst, src, n, alpha) : overPlain<false>(dst, src, n, alpha);
  }
}

void overWalk(uint32_t* dst, const Image& src, int n, Walk w, uint32_t alpha, Simd kind) {
  if (n <= 0 || alpha == 0) return;
  const bool faded = alpha < 255;
  const uint32_t* px = src.pixels.data();
  const size_t width = size_t(src.width);
  switch (kind) {
#if OVRILLA_SPAN_X86
    case Simd::Avx2:
      // Steps under 2^27 (2048 source pixels) keep eight of them under 2^30, within a lane. Larger
      // sources or steps fall through to SSE2.
      if (src.width < 32768 && src.height < 32768 && std::abs(w.du) < (1 << 27) && std::abs(w.dv) < (1 << 27))
        return faded ? walkAvx2<true>(dst, px, width, n, w, alpha) : walkAvx2<false>(dst, px, width, n, w, alpha);
      [[fallthrough]];
    case Simd::Sse2:
      return faded ? walkSse2<true>(dst, px, width, n, w, alpha) : walkSse2<false>(dst, px, width, n, w, alpha);
#endif
    default:
      return faded ? walkPlain<true>(dst, px, width, n, w, alpha) : walkPlain<false>(dst, px, width, n, w, alpha);
  }
}

}  // namespace rt::span
