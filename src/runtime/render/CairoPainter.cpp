#include "runtime/render/CairoPainter.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/AffineBlit.h"

namespace rt {
namespace {

bool nearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-3; }
}  // namespace

CairoPainter::CairoPainter(Image& target) : target_(&target) { retarget(target); }

CairoPainter::~CairoPainter() {
  sources_.clear([](Source& s) {
    if (s.surface) cairo_surface_destroy(s.surface);
  });
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

void CairoPainter::retarget(Image& target) {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  target_ = &target;
  ownWrites_ = false;
  surface_ = cairo_image_surface_create_for_data(target.bytes(), CAIRO_FORMAT_ARGB32, target.width, target.height,
                                                 target.stride());
  cr_ = cairo_create(surface_);
}

void CairoPainter::clear(uint32_t rgb) {
  clearPending_ = true;
  clearRgb_ = rgb;
}

void CairoPainter::clearNow() {
  clearPending_ = false;
  beginOwnWrites();
  std::fill(target_->pixels.begin(), target_->pixels.end(), 0xff000000u | (clearRgb_ & 0xffffff));
}

void CairoPainter::beginOwnWrites() {
  if (ownWrites_) return;
  cairo_surface_flush(surface_);
  ownWrites_ = true;
}

void CairoPainter::endOwnWrites() {
  if (!ownWrites_) return;
  cairo_surface_mark_dirty(surface_);
  ownWrites_ = false;
}

bool CairoPainter::coversTarget(Source& s, const Matrix& m) {
  // Only a plain copy on whole pixels: any resampling would blend its edge
  // with what lay beneath.
  if (std::fabs(m.a - 1) > 1e-6 || std::fabs(m.d - 1) > 1e-6 || std::fabs(m.b) > 1e-9 || std::fabs(m.c) > 1e-9 ||
      !nearInteger(m.tx) || !nearInteger(m.ty))
    return false;
  const long x = std::lround(m.tx), y = std::lround(m.ty);
  if (x > 0 || y > 0 || x + s.pixels->width < target_->width || y + s.pixels->height < target_->height) return false;
  if (s.opaque < 0 || s.opaqueX != x || s.opaqueY != y) {
    // Only what lands on the target counts: a shape's raster has a clear
    // margin for its antialiased edge.
    s.opaqueX = x;
    s.opaqueY = y;
    s.opaque = 1;
    for (int row = 0; row < target_->height && s.opaque; ++row) {
      const uint32_t* p = s.pixels->pixels.data() + size_t(row - y) * size_t(s.pixels->width) - x;
      s.opaque = std::all_of(p, p + target_->width, [](uint32_t px) { return (px >> 24) == 0xff; });
    }
  }
  return s.opaque == 1;
}

CairoPainter::Source* CairoPainter::source(const ImagePtr& img, const ColorMatrix* filter) {
  auto release = [](Source& s) {
    if (s.surface) cairo_surface_destroy(s.surface);
    s.surface = nullptr;
  };
  if (Source* s = sources_.find(img, filter, release)) return s;
  Source s;
  Image* pixels = img.get();
  if (filter) {
    s.filtered = std::make_shared<Image>(*img);
    filter->apply(*s.filtered);
    pixels = s.filtered.get();
  }
  s.pixels = pixels;
  s.surface = cairo_image_surface_create_for_data(pixels->bytes(), CAIRO_FORMAT_ARGB32, pixels->width,
                                                  pixels->height, pixels->stride());
  return &sources_.insert(img, filter, std::move(s));
}

cairo_filter_t CairoPainter::filterFor(Source& s, const Matrix& m, bool identity, bool smooth) {
  const bool rotated = std::fabs(m.b) > 1e-6 || std::fabs(m.c) > 1e-6;
  const bool still = std::fabs(m.a - s.last.a) < 1e-6 && std::fabs(m.b - s.last.b) < 1e-6 &&
                     std::fabs(m.c - s.last.c) < 1e-6 && std::fabs(m.d - s.last.d) < 1e-6 &&
                     std::fabs(m.tx - s.last.tx) < 1e-3 && std::fabs(m.ty - s.last.ty) < 1e-3;
  s.stillFrames = still ? s.stillFrames + 1 : 0;
  s.last = m;
  if (identity || !smooth) return CAIRO_FILTER_NEAREST;
  // Bilinear resampling of a rotated raster is by far the dearest thing the
  // CPU does per frame; while the thing turns nobody sees the difference, so
  // it is sampled nearest until it has held still for a couple of frames.
  if (preferSpeed && rotated && s.stillFrames < kStillFramesForSmooth) return CAIRO_FILTER_NEAREST;
  return CAIRO_FILTER_BILINEAR;
}

void CairoPainter::paint(const ImagePtr& img, const ColorMatrix* filter, const Matrix& m, double alpha,
                         bool smooth) {
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12) return;  // nothing to see, and cairo would refuse it
  Source* s = source(img, filter);
  if (!s || !s->surface) return;
  if (clearPending_) {
    if (alpha >= 0.998 && coversTarget(*s, m))
      clearPending_ = false;  // everything beneath is painted over
    else
      clearNow();
  }
  // A raster at its own size on whole pixels is a plain copy; anything else
  // is resampled.
  const bool identity = std::fabs(m.a - 1) < 1e-4 && std::fabs(m.d - 1) < 1e-4 && std::fabs(m.b) < 1e-6 &&
                        std::fabs(m.c) < 1e-6;
  const bool onWholePixels = identity && nearInteger(m.tx) && nearInteger(m.ty);
  const cairo_filter_t sampling = filterFor(*s, m, identity, smooth);
  if (onWholePixels && alpha >= 0.998) {
    if (!s->runs) s->runs = RasterRuns::of(*s->pixels);
    beginOwnWrites();
    s->runs->drawOver(*target_, *s->pixels, int(std::lround(m.tx)), int(std::lround(m.ty)), 255);
    return;
  }
  if (sampling == CAIRO_FILTER_NEAREST && preferSpeed && (std::fabs(m.b) > 1e-6 || std::fabs(m.c) > 1e-6)) {
    beginOwnWrites();
    blitNearestOver(*target_, *s->pixels, m, alpha);
    return;
  }
  endOwnWrites();
  cairo_matrix_t cm;
  if (onWholePixels) {
    cairo_matrix_init_translate(&cm, std::round(m.tx), std::round(m.ty));
  } else {
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  }
  cairo_set_matrix(cr_, &cm);
  cairo_set_source_surface(cr_, s->surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), sampling);
  if (alpha >= 0.998)
    cairo_paint(cr_);
  else
    cairo_paint_with_alpha(cr_, alpha);
}

void CairoPainter::endFrame() {
  if (clearPending_) clearNow();  // nothing was drawn
  endOwnWrites();
  cairo_surface_flush(surface_);
  sources_.evict(evictAfterFrames, [](Source& s) {
    if (s.surface) cairo_surface_destroy(s.surface);
    s.surface = nullptr;
  });
}

}  // namespace rt
