#pragma once
// Warms what is about to appear: given a clip and the frame it will show
// next, the shapes of that frame (and of every frame of the clips placed on
// it) are queued in the raster store at the scales they will be drawn at, so
// the warm-up threads draw them while the current screen plays on.
//
//   auto& warm = rt::RasterWarmup::instance();
//   warm.warmFrame(root, "startpage");   // while the preloader runs
//
// The scale of each shape is worked out from the art's own placements under
// the clip's present transform and the screen's view; a shape that code
// later scales differently is simply drawn when it is shown, as without
// warming.
#include <string>

#include "runtime/core/Geometry.h"

namespace rt {

class MovieClip;

class RasterWarmup {
 public:
  static RasterWarmup& instance();

  // Off until the application draws every frame (a window); a headless run
  // that draws only its screenshots warms nothing.
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  // Stage points to target pixels, as the screen is drawn now.
  void setView(const Matrix& view) { view_ = view; }
  const Matrix& view() const { return view_; }

  // Queues the shapes that `frame` (a label or a number) of clip shows, with
  // every frame of the clips placed on it; returns how many rasters were
  // queued (0 when disabled, or the frame is unknown).
  int warmFrame(const MovieClip& clip, const std::string& frame);
  // The same for a clip symbol about to be made under `toStage` (the
  // symbol's own space to stage points).
  int warmSymbol(const std::string& symbol, const Matrix& toStage);

 private:
  bool enabled_ = false;
  Matrix view_;
};

}  // namespace rt
