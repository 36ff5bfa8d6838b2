#pragma once
// The used values of the presentation properties at one element: what its
// parent hands down with its own Properties applied on top.
#include <cmath>
#include <vector>

#include "runtime/svg/Document.h"

namespace rt::svg {

inline Paint blackPaint() {
  Paint p;
  p.type = Paint::Type::Color;
  return p;
}

struct Style {
  Paint fill = blackPaint();
  Paint stroke;                    // none
  double fillOpacity = 1, strokeOpacity = 1, strokeWidth = 1, miterLimit = 4, dashOffset = 0;
  FillRule fillRule = FillRule::NonZero, clipRule = FillRule::NonZero;
  LineCap lineCap = LineCap::Butt;
  LineJoin lineJoin = LineJoin::Miter;
  std::vector<double> dashArray;
  bool visible = true;
  Color color;

  Style inherit(const Properties& p) const {
    Style s = *this;
    if (p.fill) s.fill = *p.fill;
    if (p.stroke) s.stroke = *p.stroke;
    if (p.fillOpacity) s.fillOpacity = *p.fillOpacity;
    if (p.strokeOpacity) s.strokeOpacity = *p.strokeOpacity;
    if (p.strokeWidth) s.strokeWidth = *p.strokeWidth;
    if (p.miterLimit) s.miterLimit = *p.miterLimit;
    if (p.dashOffset) s.dashOffset = *p.dashOffset;
    if (p.fillRule) s.fillRule = *p.fillRule;
    if (p.clipRule) s.clipRule = *p.clipRule;
    if (p.lineCap) s.lineCap = *p.lineCap;
    if (p.lineJoin) s.lineJoin = *p.lineJoin;
    if (p.dashArray) s.dashArray = *p.dashArray;
    if (p.visible) s.visible = *p.visible;
    if (p.color) s.color = *p.color;
    return s;
  }

  bool hasStroke() const { return stroke.type != Paint::Type::None && strokeWidth > 0; }
};

// The style and transform an element gets from its ancestors, the document's
// view transform included, for drawing or measuring it on its own.
struct Context {
  Style style;
  Matrix matrix;
};
inline Context contextOf(const Document& doc, const Node& n) {
  std::vector<const Node*> chain;
  for (const Node* p = n.parent; p; p = p->parent) chain.push_back(p);
  Context c{Style{}, doc.viewTransform};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    c.style = c.style.inherit((*it)->props);
    c.matrix = c.matrix * (*it)->transform;
  }
  return c;
}

inline bool usable(const Matrix& m) {
  double det = m.a * m.d - m.b * m.c;
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty) && std::isfinite(det) && std::fabs(det) > 1e-12;
}

// Children drawn as part of their parent (defs and clip paths only on demand).
inline bool drawnWithParent(const Node& c) { return c.tag != "defs" && c.kind != Node::Kind::ClipPath; }

}  // namespace rt::svg
