#pragma once
// Drawing and measuring a loaded SVG Document with Cairo. Coordinates are the
// document's: user units mapped by the root viewBox onto width x height
// stage points (the identity for our art, whose viewBox matches its size).
// An element id draws or measures that element alone, placed and styled as
// in the whole drawing; an empty id means the whole document.
//
//   rt::svg::Raster r = rt::svg::rasterize(doc, 2.0, "flap");
//   // pixel (i, j) of r.image covers document point r.origin + (i, j) / 2
#include <cairo.h>

#include <string>

#include "runtime/core/Geometry.h"
#include "runtime/core/Image.h"
#include "runtime/svg/Document.h"

namespace rt::svg {

// Draws into `cr` under its current transform. An unknown id logs and draws
// nothing; `cr`'s state is left as it was found. `targetClear` says that
// cr's target is transparent wherever the drawing reaches (a new raster),
// which lets some clipped parts be drawn for less work, to the same pixels.
void render(cairo_t* cr, const Document& doc, const std::string& elementId = "", bool targetClear = false);

// What the drawing covers, strokes included; an empty Rect when nothing
// would be drawn or the id is unknown.
Rect bounds(const Document& doc, const std::string& elementId = "");

struct Raster {
  Image image;   // premultiplied ARGB32, just large enough for the bounds
  Point origin;  // document point at the top-left corner of pixel (0, 0)
  double scale = 1;  // pixels per document unit
};

// Renders the bounds of the element (or document) at `scale` pixels per unit.
// An empty drawing, a bad scale or a raster past 8192 pixels a side gives an
// empty image and a log line.
Raster rasterize(const Document& doc, double scale, const std::string& elementId = "");

}  // namespace rt::svg
