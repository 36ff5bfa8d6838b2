#include <gtest/gtest.h>

#include <cairo.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cairo_reference.h"
#include "runtime/render/CairoPainter.h"
#include "runtime/render/RasterRuns.h"
#include "runtime/render/SpanBlend.h"

namespace {

using rt::Image;
using rt::span::Simd;

const Simd kKinds[] = {Simd::Plain, Simd::Sse2, Simd::Avx2};
const char* name(Simd k) { return k == Simd::Plain ? "plain" : k == Simd::Sse2 ? "SSE2" : "AVX2"; }

uint32_t word(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Rows of every kind a blend meets, one row each: clear, opaque, soft
// edges, alpha 1 and 254, a colour brighter than its alpha (which must
// saturate, never wrap), runs of one colour, clear gaps of every length and
// opaque rows with one soft pixel first or last in every group of eight.
Image sources(int w) {
  const int kinds = 9;
  Image img(w, kinds);
  for (int x = 0; x < w; ++x) {
    const uint32_t a = (x * 37 + 11) % 256;
    img.at(x, 0) = 0;
    img.at(x, 1) = word(255, (x * 7) % 256, (x * 13) % 256, (x * 29) % 256);
    img.at(x, 2) = word(a, a * ((x * 5) % 256) / 255, a / 2, a * ((x * 3) % 256) / 255);
    img.at(x, 3) = x % 2 ? word(1, 1, 0, 1) : word(254, 200, 254, 3);
    img.at(x, 4) = word(40, 255, 90, 200);
    img.at(x, 5) = (x / 20) % 2 ? word(255, 30, 60, 90) : (x % 3 ? 0 : word(128, 100, 20, 0));
    img.at(x, 6) = (x % 11 < 6) ? 0 : word(255, 250, 240, 10);
    img.at(x, 7) = x % 8 == 7 ? word(200, 10, 20, 30) : word(255, 90, 80, 70);
    img.at(x, 8) = x % 8 == 0 ? word(200, 10, 20, 30) : word(255, 90, 80, 70);
  }
  return img;
}

Image backdrop(int w, int h) {
  Image img(w, h);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
  // A translucent row too: the target of a drawing into a picture.
  for (int x = 0; x < w && h > 2; ++x) img.at(x, 2) = word(x % 256, (x % 256) / 2, 0, (x % 256) / 3);
  return img;
}

// What Cairo lays down for src at (x, y) over back, on whole pixels.
Image cairoOver(const Image& back, const Image& src, int x, int y, double alpha) {
  return cairoNearest(back, src, rt::Matrix::translation(x, y), alpha);
}

// Every kind of blend gives pixman's pixels, bit for bit, on every kind of
// row, at widths that leave every remainder after whole vectors, opaque and
// faded.
TEST(SpanBlend, OverGivesPixmansPixels) {
  for (int w : {1, 3, 4, 5, 7, 8, 9, 16, 17, 31, 33, 70}) {
    const Image src = sources(w);
    const Image back = backdrop(w, src.height);
    for (uint32_t alpha : {255u, 254u, 128u, 77u, 1u}) {
      const Image theirs = cairoOver(back, src, 0, 0, alpha / 255.0);
      for (Simd kind : kKinds) {
        if (!rt::span::runs(kind)) continue;
        SCOPED_TRACE(std::string(name(kind)) + " width " + std::to_string(w) + " alpha " + std::to_string(alpha));
        Image ours = back;
        for (int y = 0; y < src.height; ++y)
          rt::span::over(&ours.at(0, y), &src.pixels[size_t(y) * size_t(w)], w, alpha, kind);
        for (int y = 0; y < src.height; ++y)
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(ours.at(x, y), theirs.at(x, y)) << std::hex << "at " << x << "," << y << " source "
                                                      << src.at(x, y) << " under " << back.at(x, y);
      }
    }
  }
  Image untouched = backdrop(8, 3);
  const Image src = sources(8);
  rt::span::over(untouched.pixels.data(), src.pixels.data() + 8, 8, 0);
  EXPECT_EQ(untouched.pixels, backdrop(8, 3).pixels) << "alpha 0 draws nothing";
}

// A walk through the source (forwards, backwards, down a column, standing
// still) samples the same pixels and blends them the same in every kind.
TEST(SpanBlend, WalksAgreeAcrossKinds) {
  const Image src = sources(41);
  struct Case {
    const char* what;
    rt::span::Walk walk;
    int n;
  } cases[] = {
      {"along a row", {0, 2 << 16, 1 << 16, 0}, 41},
      {"backwards and down, in fractions", {(40 << 16) + 0x8000, 0x1234, -0xb000, 0x1800}, 37},
      {"down a column", {5 << 16, 0, 0, 0x10000 / 7}, 45},
      {"standing still", {(3 << 16) + 5, (4 << 16) + 9, 0, 0}, 9},
      {"short", {7 << 16, 1 << 16, 1 << 16, 0x100}, 3},
  };
  for (const auto& c : cases) {
    for (uint32_t alpha : {255u, 90u}) {
      Image plain = backdrop(c.n, 3);
      rt::span::overWalk(&plain.at(0, 1), src, c.n, c.walk, alpha, Simd::Plain);
      // The plain walk samples the pixels the walk names.
      Image expected = backdrop(c.n, 3);
      for (int i = 0; i < c.n; ++i) {
        const uint32_t s = src.at(int((c.walk.u + i * c.walk.du) >> 16), int((c.walk.v + i * c.walk.dv) >> 16));
        rt::span::over(&expected.at(i, 1), &s, 1, alpha, Simd::Plain);
      }
      ASSERT_EQ(plain.pixels, expected.pixels) << c.what;
      for (Simd kind : kKinds) {
        if (!rt::span::runs(kind)) continue;
        Image ours = backdrop(c.n, 3);
        rt::span::overWalk(&ours.at(0, 1), src, c.n, c.walk, alpha, kind);
        EXPECT_EQ(ours.pixels, plain.pixels) << c.what << ", " << name(kind) << ", alpha " << alpha;
      }
    }
  }
}

// A fill covers exactly its run, at every length the vectors leave a
// remainder of, and nothing either side.
TEST(SpanBlend, FillCoversExactlyItsRun) {
  for (Simd kind : kKinds) {
    if (!rt::span::runs(kind)) continue;
    for (int n : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 40}) {
      std::vector<uint32_t> row(size_t(n) + 6, 0x11223344u);
      rt::span::fill(row.data() + 3, n, 0xff8040c0u, kind);
      for (size_t i = 0; i < row.size(); ++i) {
        const bool inRun = i >= 3 && i < size_t(n) + 3;
        ASSERT_EQ(row[i], inRun ? 0xff8040c0u : 0x11223344u) << name(kind) << ", run of " << n << ", pixel " << i;
      }
    }
  }
}

#if defined(__x86_64__)
// Whether the processor says the AVX registers' upper halves hold anything
// (bit 2 of XGETBV 1). Unknown where it cannot say, or says so even right
// after they were cleared.
enum class Upper { Clean, Dirty, Unknown };
Upper upperHalves() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__builtin_cpu_supports("avx") || !__get_cpuid_count(0xd, 1, &a, &b, &c, &d) || !(a & 4)) return Upper::Unknown;
  unsigned lo = 0, hi = 0;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo & 4) ? Upper::Dirty : Upper::Clean;
}

// An AVX2 blend hands the rest of its row to SSE2 code; left dirty, the
// upper halves slow every later SSE instruction of the process.
TEST(SpanBlend, AvxBlendsLeaveTheUpperHalvesClean) {
  if (!rt::span::runs(Simd::Avx2)) GTEST_SKIP() << "no AVX2 here";
  asm volatile("vzeroupper");
  if (upperHalves() != Upper::Clean) GTEST_SKIP() << "the processor does not report its AVX state";
  Image src = sources(61);
  std::vector<uint32_t> row(64, 0x80402010u);
  const std::pair<const char*, std::function<void(int)>> calls[] = {
      {"over", [&](int n) { rt::span::over(row.data(), &src.at(0, 3), n, 255, Simd::Avx2); }},
      {"faded over", [&](int n) { rt::span::over(row.data(), &src.at(0, 3), n, 128, Simd::Avx2); }},
      {"walk", [&](int n) { rt::span::overWalk(row.data(), src, n, {0, 3 << 16, 1 << 16, 0}, 255, Simd::Avx2); }},
      {"fill", [&](int n) { rt::span::fill(row.data(), n, 0xff8040c0u, Simd::Avx2); }},
  };
  for (const auto& [what, call] : calls)
    for (int n : {8, 13, 61}) {
      asm volatile("vzeroupper");
      call(n);
      EXPECT_EQ(upperHalves(), Upper::Clean) << what << " of " << n;
    }
}
#endif

// A raster laid down by its runs gives Cairo's pixels bit for bit, inside
// the target and cut at each of its edges, opaque and faded.
TEST(RasterRuns, DrawsWhatCairoDraws) {
  Image raster = sources(57);
  raster.height += 2;
  raster.pixels.resize(size_t(raster.width) * size_t(raster.height));
  for (int x = 0; x < 57; ++x) {
    raster.at(x, 9) = x < 30 ? word(255, 1, 2, 3) : 0;  // a long fill that ends where the row is cut
    raster.at(x, 10) = 0;                                // a clear last row
  }
  const rt::RasterRuns runs = rt::RasterRuns::of(raster);
  struct Case {
    const char* what;
    int x, y;
  } cases[] = {
      {"inside", 6, 3},
      {"cut on the left and top", -13, -4},
      {"cut on the right and bottom", 40, 10},
      {"cut all round", -20, -2},
      {"outside", 200, 0},
  };
  const Image back = backdrop(70, 16);
  for (const auto& c : cases) {
    for (uint32_t alpha : {255u, 128u}) {
      SCOPED_TRACE(std::string(c.what) + ", alpha " + std::to_string(alpha));
      Image ours = back;
      runs.drawOver(ours, raster, c.x, c.y, alpha);
      const Image theirs = cairoOver(back, raster, c.x, c.y, alpha / 255.0);
      int differing = 0;
      for (size_t i = 0; i < ours.pixels.size(); ++i) differing += ours.pixels[i] != theirs.pixels[i];
      EXPECT_EQ(differing, 0);
    }
  }
}

// What makes the runs pay: clear stretches are left out, short gaps kept in
// a blended run, and a long stretch of one opaque colour is filled.
TEST(RasterRuns, LeavesOutClearStretchesAndFillsFlatOnes) {
  Image raster(60, 1);
  const uint32_t flat = word(255, 10, 20, 30), soft = word(100, 50, 0, 0);
  for (int x = 10; x < 30; ++x) raster.at(x, 0) = flat;  // 20 of one colour
  raster.at(30, 0) = soft;
  raster.at(31, 0) = soft;
  raster.at(35, 0) = soft;  // after a gap of 3
  raster.at(50, 0) = soft;  // after a gap of 14
  const auto row = rt::RasterRuns::of(raster).row(0);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].x, 10);
  EXPECT_EQ(row[0].length, 20);
  EXPECT_EQ(row[0].fill, flat);
  EXPECT_EQ(row[1].x, 30);
  EXPECT_EQ(row[1].length, 6);
  EXPECT_EQ(row[1].fill, 0u);
  EXPECT_EQ(row[2].x, 50);
  EXPECT_EQ(row[2].length, 1);
}

// The painter lays copies on whole pixels down itself; one after another,
// partly off the target, faded or a hair off a whole pixel, the frame is the
// one Cairo draws.
TEST(RasterRuns, ThePainterLaysCopiesAsCairoDoes) {
  auto raster = std::make_shared<Image>(sources(23));
  struct Draw {
    double x, y, alpha;
  } draws[] = {{2, 1, 1}, {-9, 3, 1}, {20, -4, 1}, {30.0004, 6.9996, 1}, {5, 5, 0.5}, {12, 8, 0.999}};
  Image frame = backdrop(40, 14), expected = frame;
  rt::CairoPainter painter(frame);
  for (const auto& d : draws) {
    painter.paint(raster, nullptr, rt::Matrix::translation(d.x, d.y), d.alpha, true);
    expected = cairoOver(expected, *raster, int(std::lround(d.x)), int(std::lround(d.y)), d.alpha >= 0.998 ? 1 : d.alpha);
  }
  painter.endFrame();
  EXPECT_EQ(frame.pixels, expected.pixels);
}

}  // namespace
