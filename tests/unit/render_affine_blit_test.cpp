#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <iterator>

#include "cairo_reference.h"
#include "runtime/render/AffineBlit.h"
#include "runtime/render/SpanBlend.h"

namespace {

using rt::Image;
using rt::Matrix;

// A raster with soft alpha, colour in every channel and a hard edge, so a
// wrong sample, a wrong blend or a row off by one shows.
Image pattern(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = (x * 7 + y * 3) % 4 == 0 ? 0 : 120 + (x * 5 + y * 11) % 136;
      uint32_t r = a * ((x * 9) % 256) / 255, g = a * ((y * 13) % 256) / 255, b = a * (((x + y) * 5) % 256) / 255;
      img.at(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
    }
  return img;
}

Image backdrop(int w, int h) {
  Image img(w, h);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
  return img;
}

// Turning rasters (the ones a live frame samples nearest), enlarged,
// shrunk, mirrored, faded or half off-screen, land where pixman puts them,
// with the same colours; only samples that fall exactly on a source pixel's
// border may pick its neighbour.
TEST(AffineBlit, MatchesPixmansNearestSampling) {
  const double deg = M_PI / 180;
  struct Case {
    const char* what;
    Matrix m;
    double alpha;
  } cases[] = {
      {"turned", Matrix::translation(60, 20) * Matrix::rotation(30 * deg), 1.0},
      {"turned and enlarged", Matrix::translation(50, 0) * Matrix::rotation(45 * deg) * Matrix::scaling(1.7, 1.7), 1.0},
      {"shrunk and turned round", Matrix::translation(80, 70) * Matrix::rotation(200 * deg) * Matrix::scaling(0.45, 0.6), 1.0},
      {"turned and mirrored", Matrix::translation(90, 5) * Matrix::rotation(15 * deg) * Matrix::scaling(-1.3, 1.1), 1.0},
      {"faded and turned", Matrix::translation(40, 10) * Matrix::rotation(10 * deg), 0.5},
      {"half off the target", Matrix::translation(-30, 60) * Matrix::rotation(-50 * deg) * Matrix::scaling(1.2, 1.2), 1.0},
  };
  const Image src = pattern(53, 41);
  const Image back = backdrop(120, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image ours = back;
    rt::blitNearestOver(ours, src, c.m, c.alpha);
    const Image theirs = cairoNearest(back, src, c.m, c.alpha);
    int changed = 0, differing = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
      changed += theirs.pixels[i] != back.pixels[i];
      differing += ours.pixels[i] != theirs.pixels[i];
    }
    ASSERT_GT(changed, 200) << "the case draws nothing to compare";
    EXPECT_LE(differing, changed / 100 + 2) << differing << " of " << changed << " drawn pixels differ";
  }
}

// The blit's rule taken one pixel at a time: every target pixel whose centre,
// mapped back in 16.16 fixed point, lands inside the source takes that
// source pixel.
Image pixelByPixel(const Image& back, const Image& src, const Matrix& m, double alpha) {
  Image out = back;
  const Matrix inv = m.inverted();
  auto fixed = [](double v) { return std::llround(v * 65536.0); };
  const int64_t fa = fixed(inv.a), fb = fixed(inv.b), fc = fixed(inv.c), fd = fixed(inv.d);
  const int64_t ftx = fixed(inv.tx), fty = fixed(inv.ty);
  const uint32_t k = uint32_t(std::lround(alpha * 255));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int64_t px = (int64_t(x) << 16) + 0x8000, py = (int64_t(y) << 16) + 0x8000;
      const int64_t u = ((fa * px + fc * py) >> 16) + ftx - 1, v = ((fb * px + fd * py) >> 16) + fty - 1;
      if (u < 0 || v < 0 || u >= (int64_t(src.width) << 16) || v >= (int64_t(src.height) << 16)) continue;
      const uint32_t s = src.at(int(u >> 16), int(v >> 16));
      rt::span::over(&out.at(x, y), &s, 1, k, rt::span::Simd::Plain);
    }
  return out;
}

// Walking spans row by row gives exactly the pixels of that rule: none
// dropped or added at a span's ends, however the raster is turned, mirrored,
// stretched thin or cut by the target's edges, and where pixel centres land
// right on the source's borders.
TEST(AffineBlit, SpansGiveThePixelByPixelRule) {
  const double deg = M_PI / 180;
  const Matrix cases[] = {
      Matrix::translation(60, 20) * Matrix::rotation(30 * deg),
      Matrix::translation(50, -10) * Matrix::rotation(89.9 * deg) * Matrix::scaling(1.7, 0.3),
      Matrix::translation(80, 70) * Matrix::rotation(200 * deg) * Matrix::scaling(-0.45, 0.6),
      Matrix::translation(-30, 60) * Matrix::rotation(-50 * deg) * Matrix::scaling(1.2, 1.2),
      Matrix::translation(115, 95) * Matrix::rotation(135 * deg) * Matrix::scaling(2.5, 2.5),
      Matrix::translation(10.5, 7.25) * Matrix::rotation(0.5 * deg),
      Matrix::translation(60, 30) * Matrix::rotation(90 * deg - 1e-7) * Matrix::scaling(1.3, 0.9),
      Matrix{0, 1, -1, 0, 70, 3},
      Matrix{0, 0.5, -0.5, 0, 40, 5},
      Matrix{-0.5, 0, 0, 0.5, 40, 5},
  };
  const Image src = pattern(53, 41);
  const Image back = backdrop(120, 100);
  for (size_t i = 0; i < std::size(cases); ++i) {
    for (double alpha : {1.0, 0.6}) {
      Image ours = back;
      rt::blitNearestOver(ours, src, cases[i], alpha);
      EXPECT_EQ(ours.pixels, pixelByPixel(back, src, cases[i], alpha).pixels) << "case " << i << ", alpha " << alpha;
    }
  }
}

TEST(AffineBlit, NothingOutsideTheTargetOrForSingularOrInvisibleDraws) {
  const Image src = pattern(20, 20);
  const Image back = backdrop(30, 30);
  const Matrix cases[] = {Matrix::translation(500, 0), Matrix::translation(-100, -100), Matrix::scaling(0, 1),
                          Matrix{NAN, 0, 0, 1, 0, 0}};
  for (const auto& m : cases) {
    Image out = back;
    rt::blitNearestOver(out, src, m, 1.0);
    EXPECT_EQ(out.pixels, back.pixels);
  }
  Image out = back;
  rt::blitNearestOver(out, src, Matrix::rotation(0.3), 0.0);
  EXPECT_EQ(out.pixels, back.pixels);
}

}  // namespace
