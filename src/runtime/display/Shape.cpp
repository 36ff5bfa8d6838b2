/*
 * Records drawing calls as a list of ops and replays them on a cairo context. The same list is
 * read in two ways: bounds() measures it and paint() draws it, so a new kind of op needs a case in
 * both. A style op affects only what follows it. Shape combines the recorded graphics with
 * optional library art, which lies beneath them.
 */
#include "runtime/display/Shape.h"

#include <cmath>

namespace rt {

void Graphics::add(Op op) {
  ops_.push_back(op);
  // Grows on every change, clear() included, so a changed list never keeps its former number.
  ++version_;
}
void Graphics::clear() {
  ops_.clear();
  ++version_;
}
void Graphics::beginFill(uint32_t rgb, double alpha) { add({Op::Fill, alpha, 0, 0, 0, 0, 0, rgb}); }
void Graphics::endFill() { add({Op::EndFill}); }
// Thickness travels in a and alpha in b, while beginFill puts its alpha in a; paint() reads them
// back by op kind.
void Graphics::lineStyle(double t, uint32_t rgb, double alpha) { add({Op::Line, t, alpha, 0, 0, 0, 0, rgb}); }
void Graphics::noLine() { add({Op::NoLine}); }
void Graphics::moveTo(double x, double y) { add({Op::Move, x, y}); }
void Graphics::lineTo(double x, double y) { add({Op::LineTo, x, y}); }
void Graphics::curveTo(double cx, double cy, double x, double y) { add({Op::Curve, cx, cy, x, y}); }
void Graphics::drawRect(double x, double y, double w, double h) { add({Op::RectOp, x, y, w, h}); }
// ew and eh are full corner widths and heights, halved into radii when painted. A negative eh
// means the same as ew.
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
  add({Op::RoundRect, x, y, w, h, ew, eh < 0 ? ew : eh});
}
// Stored as the box around it: centre 10, 10 with radius 4 becomes 6, 6, 8, 8.
void Graphics::drawCircle(double x, double y, double r) { add({Op::Ellipse, x - r, y - r, 2 * r, 2 * r}); }
void Graphics::drawEllipse(double x, double y, double w, double h) { add({Op::Ellipse, x, y, w, h}); }

// Follows the pen and line width through the list. A move alone adds no area, and an empty list
// gives a default Rect.
Rect Graphics::bounds() const {
  Rect r;
  bool any = false;
  double line = 0, cx = 0, cy = 0;
  auto addRect = [&](Rect q) {
    q = {q.x - line / 2, q.y - line / 2, q.width + line, q.height + line};
    r = any ? r.united(q) : q;
    any = true;
  };
  for (auto& op : ops_) {
    switch (op.kind) {
      case Op::Line: line = op.a; break;
      case Op::NoLine: line = 0; break;
      case Op::Move: cx = op.a; cy = op.b; break;
      case Op::LineTo:
      case Op::Curve: {
        double ex = op.kind == Op::Curve ? op.c : op.a, ey = op.kind == Op::Curve ? op.d : op.b;
        double l = std::min(cx, ex), t = std::min(cy, ey);
        // A quadratic curve stays within the triangle of its ends and control point, so including
        // that point covers it, sometimes with room to spare.
        if (op.kind == Op::Curve) { l = std::min(l, op.a); t = std::min(t, op.b); }
        double rr = std::max(cx, ex), bb = std::max(cy, ey);
        if (op.kind == Op::Curve) { rr = std::max(rr, op.a); bb = std::max(bb, op.b); }
        // The minimum keeps a level or upright line without thickness from having a zero-sized
        // box.
        addRect({l, t, std::max(rr - l, 0.001), std::max(bb - t, 0.001)});
        cx = ex; cy = ey;
        break;
      }
      case Op::RectOp:
      case Op::RoundRect:
      case Op::Ellipse: addRect({op.a, op.b, op.c, op.d}); break;
      default: break;
    }
  }
  return r;
}

void Graphics::paint(cairo_t* cr) const {
  bool filling = false, stroking = false;
  uint32_t fillColor = 0, lineColor = 0;
  double fillAlpha = 1, lineAlpha = 1, lineWidth = 0;
  auto rgb = [](uint32_t c, int shift) { return ((c >> shift) & 0xff) / 255.0; };
  // Paints the path gathered so far, fill first and stroke over it, then drops it. Preserving the
  // path lets the stroke use what was filled; the even-odd rule makes a rectangle inside another a
  // hole.
  auto flush = [&] {
    if (filling) {
      cairo_set_source_rgba(cr, rgb(fillColor, 16), rgb(fillColor, 8), rgb(fillColor, 0), fillAlpha);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill_preserve(cr);
    }
    if (stroking && lineWidth > 0) {
      cairo_set_source_rgba(cr, rgb(lineColor, 16), rgb(lineColor, 8), rgb(lineColor, 0), lineAlpha);
      cairo_set_line_width(cr, lineWidth);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
  };
  cairo_save(cr);
  for (auto& op : ops_) {
    switch (op.kind) {
      // Flushing comes before the change, so shapes already in the path keep the colours they were
      // drawn with.
      case Op::Fill: flush(); filling = true; fillColor = op.color; fillAlpha = op.a; break;
      case Op::EndFill: flush(); filling = false; break;
      case Op::Line: flush(); stroking = true; lineWidth = op.a; lineColor = op.color; lineAlpha = op.b; break;
      case Op::NoLine: flush(); stroking = false; break;
      case Op::Move: cairo_move_to(cr, op.a, op.b); break;
      case Op::LineTo:
        // Without a current point cairo would treat the line as a mere move, so the pen starts at
        // the origin.
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, op.a, op.b);
        break;
      case Op::Curve: {
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, 0, 0);
        double x0, y0;
        // From 0, 0 by way of 3, 3 to 6, 0, the cubic's control points become 2, 2 and 4, 2.
        cairo_get_current_point(cr, &x0, &y0);
        // Quadratic to cubic.
        cairo_curve_to(cr, x0 + 2.0 / 3 * (op.a - x0), y0 + 2.0 / 3 * (op.b - y0), op.c + 2.0 / 3 * (op.a - op.c),
                       op.d + 2.0 / 3 * (op.b - op.d), op.c, op.d);
        break;
      }
      case Op::RectOp: cairo_rectangle(cr, op.a, op.b, op.c, op.d); break;
      case Op::RoundRect: {
        double x = op.a, y = op.b, w = op.c, h = op.d;
        // Radii stop at half the side: ew 40 on a width of 20 gives 10, not 20.
        double rx = std::min(op.e / 2, w / 2), ry = std::min(op.f / 2, h / 2);
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Square corners are drawn apart, as a zero radius would divide by zero below.
        if (rx <= 0 || ry <= 0) {
          cairo_rectangle(cr, 0, 0, w, h);
        } else {
          cairo_scale(cr, rx, ry);
          // Sizes in units of the radius: w 100 with rx 10 gives W 10, so the right corners centre
          // on 9.
          double W = w / rx, H = h / ry;
          cairo_arc(cr, W - 1, 1, 1, -M_PI / 2, 0);
          cairo_arc(cr, W - 1, H - 1, 1, 0, M_PI / 2);
          cairo_arc(cr, 1, H - 1, 1, M_PI / 2, M_PI);
          cairo_arc(cr, 1, 1, 1, M_PI, 3 * M_PI / 2);
          cairo_close_path(cr);
        }
        // Undoes the scaling but keeps the path, so the later stroke has an even width.
        cairo_restore(cr);
        break;
      }
      case Op::Ellipse:
        // Starts afresh, or the arc would be joined to the previous point by a line.
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, op.a + op.c / 2, op.b + op.d / 2);
        cairo_scale(cr, op.c / 2, op.d / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_close_path(cr);
        break;
    }
  }
  // Paints what is left when the list ends without an endFill.
  flush();
  cairo_restore(cr);
}

Rect Shape::localBounds() const {
  Rect r = graphics_.bounds();
  // Empty graphics are left out, so their default box cannot stretch the art's bounds.
  if (art_) r = r.isEmpty() ? art_->bounds() : r.united(art_->bounds());
  return r;
}

void Shape::paint(cairo_t* cr) const {
  if (art_) art_->draw(cr);
  graphics_.paint(cr);
}

}  // namespace rt
