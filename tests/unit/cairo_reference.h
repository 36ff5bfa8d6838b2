#pragma once
// What Cairo (pixman) lays down for a raster over a picture, with the given
// transform and alpha, sampled nearest: the reference the painter's own
// blits are held to.
#include <cairo.h>

#include <cstdint>

#include "runtime/core/Geometry.h"
#include "runtime/core/Image.h"

inline rt::Image cairoNearest(const rt::Image& back, const rt::Image& src, const rt::Matrix& m, double alpha) {
  rt::Image out = back;
  cairo_surface_t* t =
      cairo_image_surface_create_for_data(out.bytes(), CAIRO_FORMAT_ARGB32, out.width, out.height, out.stride());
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
