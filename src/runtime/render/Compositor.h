#pragma once
// Puts the display tree on a painter: every leaf's cached raster is drawn
// under the leaf's full transform, with its alpha and the colour-matrix
// filters of it and its ancestors applied to the raster. The window, the
// headless screen and drawing into a bitmap all go through this one class,
// so they look the same.
//
//   rt::Image frame(1280, 768);
//   rt::CairoPainter painter(frame);
//   rt::Compositor(painter).drawFrame(stage, rt::Matrix{}, 0xffffff);
#include <cstdint>
#include <string>

#include "runtime/core/Geometry.h"
#include "runtime/core/Image.h"
#include "runtime/display/ColorMatrix.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/render/Painter.h"
#include "runtime/render/RasterAhead.h"

namespace rt {

class Compositor {
 public:
  explicit Compositor(Painter& painter) : painter_(&painter) {}

  // Clears to the background and draws root (with its own transform) under
  // `view`, the mapping from stage points to target pixels.
  void drawFrame(DisplayObject& root, const Matrix& view, uint32_t backgroundRgb);
  // Draws obj in its own local space mapped by m (its own transform is not
  // applied), without clearing.
  void drawObject(DisplayObject& obj, const Matrix& m);

  void setPainter(Painter& p) { painter_ = &p; }
  // Rasters drawn in the last frame, for benchmarks.
  int lastDrawCalls() const { return drawCalls_; }

 private:
  void drawNode(DisplayObject& o, const Matrix& m, double alpha, const ColorMatrix* filter);
  // Whether something drawn over `local` under m can touch the target.
  bool reachesTarget(const Rect& local, const Matrix& m) const;
  void drawRaster(const ImagePtr& img, double originX, double originY, double scale, const Matrix& m, double alpha,
                  const ColorMatrix* filter, bool smooth);

  Painter* painter_;
  RasterAhead ahead_;
  int drawCalls_ = 0;
};

// Draws obj into a new image of the given size under m (obj's own transform
// is not applied), with the same compositor as the screen.
ImagePtr renderToImage(DisplayObject& obj, int width, int height, const Matrix& m = {}, uint32_t argbFill = 0);

// Writes a premultiplied ARGB32 image as PNG; false (logged) on failure.
bool writePng(const Image& img, const std::string& path);
// The same for a screen's frame, whose alpha is not looked at: stored as RGB.
bool writeOpaquePng(const Image& img, const std::string& path);

}  // namespace rt
