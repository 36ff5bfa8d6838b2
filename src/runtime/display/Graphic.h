#pragma once
// A leaf that draws itself with Cairo: shapes and text. What it draws is
// rasterised once per content version and scale step, and cached; the
// compositor puts that raster on screen under the object's transform.
#include <cairo.h>

#include <functional>
#include <memory>

#include "runtime/core/Image.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

struct Raster {
  ImagePtr image;        // premultiplied ARGB32
  double originX = 0;    // local point of the raster's top-left pixel
  double originY = 0;
  double scale = 1;      // raster pixels per local unit
  uint64_t version = 0;  // content version it was made from
};

class VectorArt;

class Graphic : public DisplayObject {
 public:
  // Draws the content in local units into cr.
  virtual void paint(cairo_t* cr) const = 0;
  // The raster for drawing at `scale` pixels per local unit. Scales are
  // rounded up to steps of a quarter octave so small changes reuse it, and a
  // raster up to about 1.7 times sharper than needed is kept.
  const Raster& raster(double scale) const;
  // Whether raster(scale) has its raster already (no drawing to do). Two
  // different objects may make their rasters on two threads at once.
  bool rasterFresh(double scale) const;
  // Whether raster(scale) needs no drawing: fresh, or made already for
  // another object showing the same art (RasterStore).
  bool rasterAtHand(double scale) const;
  bool hitLocal(Point local) const override;
  // A frame leaves this out at `scale` (it is wholly off the frame): no
  // raster is made, but the one raster(scale) would have made is noted, so
  // later frames show the pixels they would have shown.
  void rasterLeftOut(double scale) const;
  static double scaleStep(double scale);
  // Draws `paint` (local units) over `bounds` at `step` pixels per unit, with
  // a pixel of margin: how every raster is made.
  static Raster rasterise(Rect bounds, double step, const std::function<void(cairo_t*)>& paint);

 protected:
  // The library art that alone makes up this object's content, when it
  // does: its rasters are then shared with every other object showing it
  // (RasterStore).
  virtual std::shared_ptr<const VectorArt> sharedArt() const { return nullptr; }

 private:
  // Whether the raster kept (or noted) serves for step s.
  bool keptFor(double s) const;
  void make(double s) const;

  mutable Raster cache_;
  mutable bool noted_ = false;  // cache_ holds only the scale of a raster left out
};

}  // namespace rt
