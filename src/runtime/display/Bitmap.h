/*
 * Shows an image whose pixel size, placed at the local origin, gives both the bounds and the hit
 * area, so transparent pixels are hit too.
 */
#pragma once
// A raster picture on screen, drawn with or without smoothing.
#include "runtime/core/Image.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

class Bitmap : public DisplayObject {
 public:
  Bitmap() = default;
  explicit Bitmap(ImagePtr data, bool smoothing = true) : bitmapData_(std::move(data)), smoothing(smoothing) {}
  const ImagePtr& bitmapData() const { return bitmapData_; }
  // The image is private so that a change to it also reaches invalidateContent(). Null is accepted
  // and leaves default bounds.
  void setBitmapData(ImagePtr d) {
    bitmapData_ = std::move(d);
    invalidateContent();
  }
  Rect localBounds() const override {
    return bitmapData_ ? Rect{0, 0, double(bitmapData_->width), double(bitmapData_->height)} : Rect{};
  }
  bool hitLocal(Point p) const override { return localBounds().contains(p.x, p.y); }

 private:
  ImagePtr bitmapData_;

 public:
  bool smoothing = true;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

}  // namespace rt
