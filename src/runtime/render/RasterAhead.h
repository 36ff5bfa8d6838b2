#pragma once
// Rasterising side by side: before a frame is composited, the shapes whose
// raster must be made anew (a screen that has just arrived, a zoom) are
// rasterised on a few threads at once, so the frame that shows them waits
// for the slowest part rather than for all of them. Rasters the raster store
// holds already (drawn ahead, or for another shape of the same art) are
// only fetched, so they are left out. Text is left to the
// compositor's own pass, as Pango's font map serves one thread only.
//
//   rt::RasterAhead ahead;
//   ahead.prepare(stage, view);   // then Compositor::drawFrame as usual
#include "runtime/core/Geometry.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

// Whether a leaf with these local bounds, drawn under m, can put a pixel on
// a target of this area (always, when the area is empty: unknown). Its
// raster reaches a pixel past the bounds (a raster is at least as fine as
// the target) and smoothing one more; the test leaves room to spare.
bool reachesTarget(const Rect& local, const Matrix& m, const Rect& target);

class RasterAhead {
 public:
  // Threads to use at most (the caller's included); 0: one per processor
  // this process may run on, up to four.
  explicit RasterAhead(int threads = 0);
  // Makes the rasters the compositor will ask for when drawing root under
  // m, as the compositor walks the tree (hidden, transparent and zero-scale
  // objects are skipped, and with a target area those wholly outside it).
  // Returns how many shapes it rasterised.
  int prepare(DisplayObject& root, const Matrix& m, const Rect& target = {});

 private:
  int threads_;
};

}  // namespace rt
