#pragma once
// Draws rasters into an image with Cairo (pixman underneath). Rasters that
// land on whole pixels at their own size are copied; scaled or rotated ones
// are filtered bilinearly (nearest for bitmaps without smoothing, and for
// rotated rasters while they move).
// Filtered rasters are made once per (raster, filter) and reused.
#include <cairo.h>

#include "runtime/render/Painter.h"

namespace rt {

class CairoPainter : public Painter {
 public:
  // Draws into target, which must outlive the painter.
  explicit CairoPainter(Image& target);
  ~CairoPainter() override;
  CairoPainter(const CairoPainter&) = delete;
  CairoPainter& operator=(const CairoPainter&) = delete;

  void clear(uint32_t rgb) override;
  void paint(const ImagePtr& img, const ColorMatrix* filter, const Matrix& toTarget, double alpha,
             bool smooth) override;
  void endFrame() override;
  // The target was resized or replaced: draw into this one from now on.
  void retarget(Image& target);
  int evictAfterFrames = 90;
  // Live frames: rotated rasters are sampled nearest while they move. Off
  // for stills (screenshots, saved pictures), which are always bilinear.
  bool preferSpeed = false;

 private:
  struct Source {
    ImagePtr filtered;  // null when no filter applies
    cairo_surface_t* surface = nullptr;
    Matrix last;          // where it was drawn the frame before
    int stillFrames = 0;  // frames it has been drawn at the same place
  };
  static constexpr int kStillFramesForSmooth = 2;
  cairo_filter_t filterFor(Source& s, const Matrix& m, bool identity, bool smooth);
  Source* source(const ImagePtr& img, const ColorMatrix* filter);
  Image* target_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  DerivedCache<Source> sources_;
};

}  // namespace rt
