// Bounds of elements, measured with Cairo's own path and stroke extents so
// they match what is drawn; clip paths narrow them.
#include <algorithm>
#include <memory>

#include "runtime/core/Log.h"
#include "runtime/svg/Bounds.h"
#include "runtime/svg/CairoPaint.h"
#include "runtime/svg/Render.h"

namespace rt::svg {

namespace {

constexpr int kMaxUseDepth = 32;
// Limits visits, not distinct nodes: uses that each lead to two more double the work at every
// level, which the depth limit alone would not contain.
constexpr long kMaxNodes = 100000;

// A union of boxes that, unlike Rect::united, keeps boxes of zero width or height.
struct Box {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Tells an empty union from one that holds a zero-sized box.
  bool any = false;
  void add(const Rect& r) {
    if (!any) {
      x1 = r.x; y1 = r.y; x2 = r.right(); y2 = r.bottom();
      any = true;
      return;
    }
    x1 = std::min(x1, r.x); y1 = std::min(y1, r.y);
    x2 = std::max(x2, r.right()); y2 = std::max(y2, r.bottom());
  }
  Rect rect() const { return any ? Rect{x1, y1, x2 - x1, y2 - y1} : Rect{}; }
};

Rect intersect(const Rect& a, const Rect& b) {
  double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  double r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
  return (r <= l || btm <= t) ? Rect{} : Rect{l, t, r - l, btm - t};
}

class Measurer {
 public:
  Measurer(const Document& doc, bool strokes) : doc_(doc), strokes_(strokes) {
    // Cairo needs a target for its context; one pixel will do, since path and stroke extents
    // ignore the surface's size.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cr_ = cairo_create(surface_);
  }
  ~Measurer() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  // Adds what `n` covers to `out`, with `m` mapping its parent's space.
  void node(const Node& n, const Style& parent, const Matrix& parentM, Box& out, int depth, bool own = true) {
    if (!n.props.display || n.kind == Node::Kind::ClipPath || ++count_ > kMaxNodes) return;
    Matrix m = own ? parentM * n.transform : parentM;
    if (!usable(m)) return;
    Style s = parent.inherit(n.props);
    // Collected apart from out, so that this node's clip path narrows its own content and not the
    // siblings already added.
    Box mine;
    switch (n.kind) {
      case Node::Kind::Shape: shape(n, s, m, mine); break;
      case Node::Kind::Group:
        for (auto& c : n.children)
          if (drawnWithParent(*c)) node(*c, s, m, mine, depth);
        break;
      case Node::Kind::Use: {
        const Node* t = doc_.find(n.href);
        bool loop = false;
        // Catches a use that shows itself or one of its ancestors; loops that run through other
        // uses end at the depth limit.
        for (const Node* p = &n; p; p = p->parent) loop = loop || p == t;
        // The offset acts before the use's own transform: under a scale of 2, useX = 10 moves the
        // content by 20 in the parent's space.
        if (t && !loop && depth < kMaxUseDepth) node(*t, s, m * Matrix::translation(n.useX, n.useY), mine, depth + 1);
        break;
      }
      case Node::Kind::ClipPath: break;
    }
    if (!mine.any) return;
    Rect r = mine.rect();
    const Node* clip = doc_.find(n.props.clipPath);
    if (clip && clip->kind == Node::Kind::ClipPath && depth < kMaxUseDepth) r = intersect(r, clipBox(*clip, n, s, m, depth));
    // Content clipped away entirely is left out, while an unclipped line of zero height still
    // counts.
    if (!r.isEmpty() || !clip) out.add(r);
  }

 private:
  void shape(const Node& n, const Style& s, const Matrix& m, Box& out, bool forClip = false) {
    if (!s.visible || n.path.empty()) return;
    cairo_matrix_t cm = toCairo(m);
    // Cairo transforms points as they are added. Switching to the identity matrix afterwards makes
    // the path extents come out in output space, tighter for a rotated shape than mapping its
    // user-space box.
    cairo_set_matrix(cr_, &cm);
    cairo_new_path(cr_);
    appendPath(cr_, n.path);
    double x1, y1, x2, y2;
    if (forClip || s.fill.type != Paint::Type::None || !strokes_) {
      cairo_identity_matrix(cr_);
      cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
      out.add({x1, y1, x2 - x1, y2 - y1});
    }
    if (strokes_ && !forClip && s.hasStroke()) {
      // Line width and dashes are in user units, so the shape's matrix must be back before
      // measuring. Cairo then answers in user space, and mapRect takes the box to output space.
      cairo_set_matrix(cr_, &cm);
      setStrokeParameters(cr_, s);
      cairo_stroke_extents(cr_, &x1, &y1, &x2, &y2);
      // Cairo reports zeros when nothing is stroked; adding them would pull the union to the
      // origin.
      if (x2 > x1 || y2 > y1) out.add(m.mapRect({x1, y1, x2 - x1, y2 - y1}));
    }
    cairo_new_path(cr_);
  }

  Rect clipBox(const Node& clip, const Node& target, const Style& targetStyle, const Matrix& m, int depth) {
    Matrix cm = m * clip.transform;
    if (clip.boxUnits) {
      Measurer fill(doc_, false);
      Box b;
      // Leaves out the target's own transform, because m already includes it.
      fill.node(target, Style{}, Matrix{}, b, depth + 1, false);
      Rect r = b.rect();
      if (r.width <= 0 || r.height <= 0) return {};
      // Maps the unit square onto the box: with a box of 40 by 20 at (10, 5), the clip point (0.5,
      // 0.5) lands on (30, 15).
      cm = cm * Matrix{r.width, 0, 0, r.height, r.x, r.y};
    }
    if (!usable(cm)) return {};
    Box out;
    Style s = Style{}.inherit(clip.props);
    for (auto& c : clip.children) {
      const Node* n = c.get();
      Matrix cmm = cm;
      if (n->kind == Node::Kind::Use) {
        const Node* t = doc_.find(n->href);
        if (!t || t->kind != Node::Kind::Shape) continue;
        cmm = cm * n->transform * Matrix::translation(n->useX, n->useY);
        n = t;
      }
      // Only shapes, direct or through one use, widen the clip box; groups are passed over.
      if (n->kind != Node::Kind::Shape || !n->props.display) continue;
      Matrix sm = cmm * n->transform;
      if (usable(sm)) shape(*n, s.inherit(n->props), sm, out, true);
    }
    return out.rect();
  }

  const Document& doc_;
  bool strokes_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  long count_ = 0;
};

}  // namespace

Rect measure(const Document& doc, const Node& n, const Style& parentStyle, const Matrix& m, bool strokes,
             bool ownTransform) {
  Measurer me(doc, strokes);
  Box b;
  me.node(n, parentStyle, m, b, 0, ownTransform);
  return b.rect();
}

Rect bounds(const Document& doc, const std::string& elementId) {
  if (!doc.root) return {};
  if (elementId.empty()) return measure(doc, *doc.root, Style{}, doc.viewTransform, true);
  const Node* n = doc.find(elementId);
  if (!n) {
    log("[SVG] " + doc.fileName + ": no element with id '" + elementId + "' to measure");
    return {};
  }
  // The style and matrix passed on are those of the element's parent, as node() applies the
  // element's own on top.
  Context c = contextOf(doc, *n);
  return measure(doc, *n, c.style, c.matrix, true);
}

}  // namespace rt::svg
