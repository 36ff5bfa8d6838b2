#pragma once
// A raster's rows as runs, for laying it on a target at its own size on
// whole pixels: clear stretches are left out, long stretches of one opaque
// colour are filled without reading the raster, and the rest is blended
// pixel by pixel. Flat art is mostly such stretches, so most of a frame's
// rasters touch few source pixels. Made once per raster, and the pixels it
// gives are those of a plain premultiplied "over" (pixman's, bit for bit).
//
//   const rt::RasterRuns runs = rt::RasterRuns::of(raster);
//   runs.drawOver(frame, raster, 120, 48, 255);
#include <cstdint>
#include <vector>

#include "runtime/core/Image.h"

namespace rt {

class RasterRuns {
 public:
  struct Run {
    int x = 0, length = 0;
    uint32_t fill = 0;  // the opaque colour of the whole run; 0: blend the raster's pixels
  };

  static RasterRuns of(const Image& raster);

  // Draws raster (the one these runs were made of) over dst with its pixel
  // (0, 0) at (x, y), scaled by alpha/255; what falls outside dst is cut.
  void drawOver(Image& dst, const Image& raster, int x, int y, uint32_t alpha) const;

  // The runs of row y, for tests.
  std::vector<Run> row(int y) const;

 private:
  std::vector<Run> runs_;
  std::vector<uint32_t> rowStart_;  // height + 1 offsets into runs_
};

}  // namespace rt
