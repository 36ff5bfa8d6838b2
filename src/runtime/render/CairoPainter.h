#pragma once
// Draws rasters into an image with Cairo (pixman underneath). Rasters that
// land on whole pixels at their own size are copied; scaled or rotated ones
// are filtered bilinearly (nearest for bitmaps without smoothing, and for
// rotated rasters while they move, which go through blitNearestOver rather
// than pixman). Opaque copies on whole pixels skip Cairo: they are laid
// down by the raster's runs (RasterRuns), which give the same pixels. A clear is put off until the first raster: when that one is
// opaque and covers the whole target, the clear is skipped.
// Filtered rasters are made once per (raster, filter) and reused.
#include <cairo.h>

#include <optional>

#include "runtime/render/Painter.h"
#include "runtime/render/RasterRuns.h"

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
  Rect targetArea() const override { return {0, 0, double(target_->width), double(target_->height)}; }
  int evictAfterFrames = 90;
  // Live frames: rotated rasters are sampled nearest while they move. Off
  // for stills (screenshots, saved pictures), which are always bilinear.
  bool preferSpeed = false;

 private:
  struct Source {
    ImagePtr filtered;  // null when no filter applies
    const Image* pixels = nullptr;  // what is drawn: the filtered copy or the raster
    // Whether the part of it that covers the target at (opaqueX, opaqueY)
    // is opaque: 1 yes, 0 no, -1 not looked at yet.
    int opaque = -1;
    long opaqueX = 0, opaqueY = 0;
    cairo_surface_t* surface = nullptr;
    std::optional<RasterRuns> runs;  // made on the first plain copy
    Matrix last;          // where it was drawn the frame before
    int stillFrames = 0;  // frames it has been drawn at the same place
  };
  static constexpr int kStillFramesForSmooth = 2;
  cairo_filter_t filterFor(Source& s, const Matrix& m, bool identity, bool smooth);
  Source* source(const ImagePtr& img, const ColorMatrix* filter);
  bool coversTarget(Source& s, const Matrix& m);
  void clearNow();
  // Before writing the target's pixels directly, and before Cairo draws
  // again after that.
  void beginOwnWrites();
  void endOwnWrites();
  bool ownWrites_ = false;
  Image* target_;
  bool clearPending_ = false;
  uint32_t clearRgb_ = 0;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  DerivedCache<Source> sources_;
};

}  // namespace rt
