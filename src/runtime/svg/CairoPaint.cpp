// Paths, strokes and paints on Cairo.
#include <algorithm>
#include <cmath>

#include "runtime/svg/CairoPaint.h"
#include "runtime/svg/Values.h"

namespace rt::svg {

// cairo_matrix_t holds xx, yx, xy, yy, x0, y0 in that order, so the fields are matched by
// position.
cairo_matrix_t toCairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Adds to the current path without starting a new one, and under the matrix in force during the
// call.
void appendPath(cairo_t* cr, const PathData& path) {
  for (const PathCommand& c : path) {
    switch (c.op) {
      case PathCommand::Op::Move: cairo_move_to(cr, c.pts[0].x, c.pts[0].y); break;
      case PathCommand::Op::Line: cairo_line_to(cr, c.pts[0].x, c.pts[0].y); break;
      case PathCommand::Op::Curve:
        cairo_curve_to(cr, c.pts[0].x, c.pts[0].y, c.pts[1].x, c.pts[1].y, c.pts[2].x, c.pts[2].y);
        break;
      case PathCommand::Op::Close: cairo_close_path(cr); break;
    }
  }
}

void setStrokeParameters(cairo_t* cr, const Style& s) {
  cairo_set_line_width(cr, s.strokeWidth);
  cairo_set_line_cap(cr, s.lineCap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                         : s.lineCap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, s.lineJoin == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                          : s.lineJoin == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, s.miterLimit);
  double total = 0;
  for (double d : s.dashArray) total += d;
  // Cairo puts the context into an error state when all dashes are zero, so a zero sum, as from an
  // empty list, means a solid line.
  if (total > 0) {
    std::vector<double> dashes = s.dashArray;
    // An odd list is repeated so that dashes and gaps pair up: 5, 3, 2 becomes 5, 3, 2, 5, 3, 2.
    // The copy is extended from the original, as a vector cannot insert its own range.
    if (dashes.size() % 2) dashes.insert(dashes.end(), s.dashArray.begin(), s.dashArray.end());
    cairo_set_dash(cr, dashes.data(), int(dashes.size()), s.dashOffset);
  } else {
    // Clears dashes that an earlier stroke may have left on the context.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

namespace {

void setColor(cairo_t* cr, const Color& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

bool setGradient(cairo_t* cr, const Document& doc, const Gradient& g, double opacity, const Rect& box) {
  if (g.stops.empty()) return false;
  if (g.stops.size() == 1) {
    setColor(cr, g.stops[0].color, g.stops[0].opacity * opacity);
    return true;
  }
  Matrix units;
  double w = 1, h = 1, diag = 1;
  if (g.userSpace) {
    w = doc.viewBox.width;
    h = doc.viewBox.height;
    // Base for a percentage radius: a view box of 300 by 400 gives sqrt(125000), about 353.6.
    diag = std::sqrt((w * w + h * h) / 2);
  } else {
    if (box.width <= 0 || box.height <= 0) return false;
    units = {box.width, 0, 0, box.height, box.x, box.y};
  }
  // The gradient's transform acts first, then the box units.
  Matrix toUser = units * g.transform;
  if (!usable(toUser)) return false;
  cairo_pattern_t* pat;
  if (g.radial) {
    double cx = resolve(g.cx, w), cy = resolve(g.cy, h), r = resolve(g.r, diag);
    double fx = resolve(g.fx, w), fy = resolve(g.fy, h);
    if (r <= 0) {
      setColor(cr, g.stops.back().color, g.stops.back().opacity * opacity);
      return true;
    }
    // A focal point outside the circle is drawn as if just on its edge.
    double dx = fx - cx, dy = fy - cy, dist = std::hypot(dx, dy);
    // With centre 0.5, radius 0.5 and fx = 1.5 on the same height, dist is 1 and fx becomes 0.5 +
    // 0.4995 = 0.9995.
    if (dist > r * 0.999) {
      fx = cx + dx * r * 0.999 / dist;
      fy = cy + dy * r * 0.999 / dist;
    }
    pat = cairo_pattern_create_radial(fx, fy, 0, cx, cy, r);
  } else {
    pat = cairo_pattern_create_linear(resolve(g.x1, w), resolve(g.y1, h), resolve(g.x2, w), resolve(g.y2, h));
  }
  for (const GradientStop& s : g.stops)
    cairo_pattern_add_color_stop_rgba(pat, s.offset, s.color.r, s.color.g, s.color.b, s.opacity * opacity);
  cairo_pattern_set_extend(pat, g.spread == Gradient::Spread::Reflect  ? CAIRO_EXTEND_REFLECT
                                : g.spread == Gradient::Spread::Repeat ? CAIRO_EXTEND_REPEAT
                                                                       : CAIRO_EXTEND_PAD);
  // A Cairo pattern matrix leads from user space to pattern space, the opposite way to toUser,
  // hence the inverse.
  cairo_matrix_t m = toCairo(toUser.inverted());
  cairo_pattern_set_matrix(pat, &m);
  bool ok = cairo_pattern_status(pat) == CAIRO_STATUS_SUCCESS;
  if (ok) cairo_set_source(cr, pat);
  // cairo_set_source takes its own reference, so ours is dropped on success and failure alike.
  cairo_pattern_destroy(pat);
  return ok;
}

}  // namespace

bool setPaint(cairo_t* cr, const Document& doc, const Paint& paint, double opacity, const Style& s,
              const Rect& box) {
  Paint::Type type = paint.type;
  Color color = paint.color;
  if (type == Paint::Type::Url) {
    auto it = doc.gradients.find(paint.url);
    // A gradient that is found settles the result, even when it is false; the fallback serves only
    // an id that names no gradient.
    if (it != doc.gradients.end()) return setGradient(cr, doc, it->second, opacity, box);
    type = paint.fallback;
    color = paint.fallbackColor;
  }
  // Tested after the url, so that a fallback to the current colour is resolved here as well.
  if (type == Paint::Type::CurrentColor) {
    type = Paint::Type::Color;
    color = s.color;
  }
  if (type != Paint::Type::Color) return false;
  setColor(cr, color, opacity);
  return true;
}

}  // namespace rt::svg
