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

class RasterAhead {
 public:
  // Threads to use at most (the caller's included); 0: one per processor
  // this process may run on, up to four.
  explicit RasterAhead(int threads = 0);
  // Makes the rasters the compositor will ask for when drawing root under
  // m, as the compositor walks the tree (hidden, transparent and zero-scale
  // objects are skipped). Returns how many shapes it rasterised.
  int prepare(DisplayObject& root, const Matrix& m);

 private:
  int threads_;
};

}  // namespace rt
