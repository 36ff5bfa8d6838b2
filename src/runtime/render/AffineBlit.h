#pragma once
// Compositing a raster under a rotation or scale, sampled nearest, without
// pixman's general one-pixel-at-a-time fetch: each target row is walked
// only along the span that the raster covers, stepping through the source
// in fixed point, and blended with premultiplied "over" four or eight
// pixels at a time (SpanBlend), with no test per pixel.
// What a live frame uses for rasters that are turning or pulsing; stills
// keep pixman's bilinear filter.
//
//   rt::blitNearestOver(frame, *raster, toTarget, 1.0);
#include "runtime/core/Geometry.h"
#include "runtime/core/Image.h"

namespace rt {

// Draws src over dst, src's pixel (x, y) covering the target area that
// toTarget maps it to: a target pixel takes the source pixel under its
// centre. alpha (0..1) scales the source. A singular matrix draws nothing.
void blitNearestOver(Image& dst, const Image& src, const Matrix& toTarget, double alpha);

}  // namespace rt
