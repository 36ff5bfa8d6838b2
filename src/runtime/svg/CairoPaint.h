#pragma once
// The Cairo side shared by drawing and measuring: paths, stroke settings and
// paints (solid colours and gradient patterns).
#include <cairo.h>

#include "runtime/svg/Document.h"
#include "runtime/svg/Style.h"

namespace rt::svg {

void appendPath(cairo_t* cr, const PathData& path);
void setStrokeParameters(cairo_t* cr, const Style& s);
// Makes `paint` the source for an area whose fill bounds (in current user
// space) are `box`; false when there is nothing to paint with.
bool setPaint(cairo_t* cr, const Document& doc, const Paint& paint, double opacity, const Style& s,
              const Rect& box);
cairo_matrix_t toCairo(const Matrix& m);

}  // namespace rt::svg
