#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>

#include "runtime/render/AffineBlit.h"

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

// What pixman draws for the same raster, transform and alpha, sampled nearest.
Image reference(const Image& back, const Image& src, const Matrix& m, double alpha) {
  Image out = back;
  cairo_surface_t* t = cairo_image_surface_create_for_data(out.bytes(), CAIRO_FORMAT_ARGB32, out.width,
                                                           out.height, out.stride());
  cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<uint8_t*>(src.bytes()), CAIRO_FORMAT_ARGB32,
                                                           src.width, src.height, src.stride());
  cairo_t* cr = cairo_create(t);
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_set_matrix(cr, &cm);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(cr, alpha);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  cairo_surface_flush(t);
  cairo_surface_destroy(t);
  return out;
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
    const Image theirs = reference(back, src, c.m, c.alpha);
    int changed = 0, differing = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
      changed += theirs.pixels[i] != back.pixels[i];
      differing += ours.pixels[i] != theirs.pixels[i];
    }
    ASSERT_GT(changed, 200) << "the case draws nothing to compare";
    EXPECT_LE(differing, changed / 100 + 2) << differing << " of " << changed << " drawn pixels differ";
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
