/*
 * Walks a display tree depth first and hands each leaf's raster to the painter, with matrix, alpha
 * and colour filter accumulated on the way down. drawFrame and drawObject both have missing
 * rasters made ahead, then run drawNode, then end the painter's frame. drawRaster is where a
 * leaf's raster space is joined to the target's. The functions below the class render into a fresh
 * image and write images out as PNG.
 */
#include "runtime/render/Compositor.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Container.h"
#include "runtime/display/Graphic.h"
#include "runtime/render/CairoPainter.h"

namespace rt {

bool Compositor::reachesTarget(const Rect& local, const Matrix& m) const {
  return rt::reachesTarget(local, m, painter_->targetArea());
}

void Compositor::drawFrame(DisplayObject& root, const Matrix& view, uint32_t bg) {
  drawCalls_ = 0;
  // Takes the same root matrix as drawNode below, so that the scales prepared are the ones the
  // walk then asks for.
  ahead_.prepare(root, view * root.transform(), painter_->targetArea());
  painter_->clear(bg);
  drawNode(root, view * root.transform(), 1.0, nullptr);
  painter_->endFrame();
}

// Leaves the draw count alone: it keeps adding to what the last drawFrame counted.
void Compositor::drawObject(DisplayObject& obj, const Matrix& m) {
  ahead_.prepare(obj, m, painter_->targetArea());
  drawNode(obj, m, 1.0, nullptr);
  painter_->endFrame();
}

void Compositor::drawNode(DisplayObject& o, const Matrix& m, double alpha, const ColorMatrix* filter) {
  if (!o.visible()) return;
  // A zero scale draws nothing (and a singular matrix would break the painter).
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12) return;
  alpha *= o.alpha();
  // Alpha only shrinks on the way down, since a product this small hides the whole subtree; this
  // saves walking it.
  if (alpha <= 0.002) return;
  ColorMatrix combined;
  if (!o.filters().empty()) {
    // This object's filters in order, then whatever its ancestors apply.
    ColorMatrix inner;
    for (auto& f : o.filters()) inner = f.after(inner);
    combined = filter ? filter->after(inner) : inner;
    // The combined matrix already holds the ancestors' part, so when it comes out as identity the
    // filter is dropped altogether. It lives in this call's frame, which outlasts the recursion
    // that points to it.
    filter = combined.isIdentity() ? nullptr : &combined;
  }
  if (auto* c = o.asContainer()) {
    for (auto& child : c->childList()) drawNode(*child, m * child->transform(), alpha, filter);
    return;
  }
  if (auto* g = dynamic_cast<Graphic*>(&o)) {
    // Wholly off the target (a page of text below the stage), it would
    // draw nothing: its raster is not made for it.
    if (!reachesTarget(g->localBounds(), m)) {
      // Passes on the scale that raster() would have been asked for.
      g->rasterLeftOut(m.maxScale());
      return;
    }
    const Raster& r = g->raster(m.maxScale());
    drawRaster(r.image, r.originX, r.originY, r.scale, m, alpha, filter, true);
  } else if (auto* b = dynamic_cast<Bitmap*>(&o)) {
    drawRaster(b->bitmapData(), 0, 0, 1, m, alpha, filter, b->smoothing);
  }
}

// Example: with scale 2 and origin (-3, -3), raster pixel (10, 10) lies at 10 / 2 - 3 = 2 on both
// local axes, and m then takes (2, 2) to the target.
void Compositor::drawRaster(const ImagePtr& img, double ox, double oy, double scale, const Matrix& m, double alpha,
                            const ColorMatrix* filter, bool smooth) {
  if (!img || img->empty()) return;
  ++drawCalls_;
  // Raster pixels -> local units -> target pixels.
  Matrix toTarget = m * Matrix{1 / scale, 0, 0, 1 / scale, ox, oy};
  painter_->paint(img, filter, toTarget, alpha, smooth);
}

ImagePtr renderToImage(DisplayObject& obj, int width, int height, const Matrix& m, uint32_t argbFill) {
  // At least one pixel each way, so a zero or negative size still gives Cairo a real image to draw
  // on.
  auto out = std::make_shared<Image>(std::max(1, width), std::max(1, height), argbFill);
  CairoPainter painter(*out);
  Compositor(painter).drawObject(obj, m);
  return out;
}

namespace {

// An empty png means that encoding failed, and why then holds the reason to log.
bool writeFile(const std::optional<codec::Bytes>& png, const std::string& why, const std::string& path) {
  std::string failure = png ? "cannot open the file" : why;
  bool ok = false;
  if (png) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      ok = std::fwrite(png->data(), 1, png->size(), f) == png->size();
      // fclose stands first so that it runs even after a short write; it also reports buffered
      // data that could not be flushed.
      ok = std::fclose(f) == 0 && ok;
      if (!ok) {
        failure = "cannot finish the file";
        // A half-written picture is removed, not left behind as a broken PNG.
        std::remove(path.c_str());
      }
    }
  }
  if (!ok) log("[render] cannot write " + path + ": " + failure);
  return ok;
}

}  // namespace

// RGB when nothing is transparent.
bool writePng(const Image& img, const std::string& path) {
  std::string why;
  auto png = codec::encodePng(img, &why);
  return writeFile(png, why, path);
}

bool writeOpaquePng(const Image& img, const std::string& path) {
  std::string why;
  auto png = codec::encodeOpaquePng(img, &why);
  return writeFile(png, why, path);
}

}  // namespace rt
