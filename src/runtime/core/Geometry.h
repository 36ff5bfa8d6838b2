#pragma once
// Points, rectangles and 2D affine matrices, as the familiar display list uses
// them: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#include <algorithm>
#include <cmath>

namespace rt {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool contains(double px, double py) const { return px >= x && px < right() && py >= y && py < bottom(); }
  // True when the two rectangles share some area (touching edges do not count).
  bool intersects(const Rect& o) const {
    if (isEmpty() || o.isEmpty()) return false;
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  Rect united(const Rect& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
    return {l, t, r - l, b - t};
  }
  bool operator==(const Rect&) const = default;
};

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix rotation(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // The transform of a display object: scale, then rotate (degrees), then move.
  static Matrix compose(double x, double y, double sx, double sy, double rotationDeg) {
    double r = rotationDeg * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    return {sx * cs, sx * sn, -sy * sn, sy * cs, x, y};
  }

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this after other: (this * other)(p) == this(other(p)).
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b,       b * o.a + d * o.b,       a * o.c + c * o.d,
            b * o.c + d * o.d,       a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Matrix inverted() const {
    double det = a * d - b * c;
    if (det == 0) return {0, 0, 0, 0, -tx, -ty};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // Axis-aligned bounds of a transformed rectangle.
  Rect mapRect(const Rect& r) const {
    if (r.isEmpty()) return {apply({r.x, r.y}).x, apply({r.x, r.y}).y, 0, 0};
    Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}), apply({r.right(), r.bottom()})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
      l = std::min(l, q.x); t = std::min(t, q.y);
      rr = std::max(rr, q.x); bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
  // Largest scale factor along either axis (used to pick raster resolution).
  double maxScale() const {
    return std::max(std::hypot(a, b), std::hypot(c, d));
  }
  bool operator==(const Matrix&) const = default;
};

}  // namespace rt
