// Drawing a Document: a walk of the tree carrying the inherited style, with
// group opacity and clip paths composited through Cairo groups (or, for a
// clip that is one whole-pixel rectangle drawn first on a clear target,
// drawn straight and cleared round the rectangle, to the same pixels).
#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/svg/Bounds.h"
#include "runtime/svg/CairoPaint.h"
#include "runtime/svg/Render.h"
#include "runtime/svg/Style.h"

namespace rt::svg {

namespace {

// Limits that keep a hostile file from drawing forever: nested uses and the
// number of elements drawn in one call.
constexpr int kMaxUseDepth = 32;
constexpr long kMaxNodes = 100000;

class Painter {
 public:
  Painter(cairo_t* cr, const Document& doc, bool targetClear) : cr_(cr), doc_(doc), targetClear_(targetClear) {}

  void node(const Node& n, const Style& parent) {
    if (!n.props.display || n.props.opacity <= 0 || n.kind == Node::Kind::ClipPath) return;
    if (++count_ > kMaxNodes) {
      if (count_ == kMaxNodes + 1) log("[SVG] " + doc_.fileName + ": too many elements to draw, drawing stopped");
      return;
    }
    if (!usable(n.transform)) return;
    Style s = parent.inherit(n.props);
    cairo_save(cr_);
    const Node* clip = doc_.find(n.props.clipPath);
    if (clip && clip->kind != Node::Kind::ClipPath) clip = nullptr;
    bool fade = n.props.opacity < 1;
    if (fade && !clip) {
      // A group is as large as the clip: keep it to the pixels the element
      // can touch, or every faded part of a large drawing would make, fill
      // and composite a surface of the whole drawing. (Clipped parts keep
      // the whole surface: a mask under a narrower clip rounds differently.)
      if (!clipToCover(n, parent)) {
        cairo_restore(cr_);
        return;
      }
    }
    cairo_matrix_t m = toCairo(n.transform);
    cairo_transform(cr_, &m);
    cairo_rectangle_t box;
    if (clip && !fade && targetClear_ && !drawn_ && clipIsOneBox(*clip, box)) {
      // Drawn first on a clear target and masked by one rectangle on whole
      // pixels, the content comes out as drawn straight on the target with
      // what lies outside the rectangle cleared again, pixel for pixel: the
      // group and the mask, each as large as the target, are left out.
      body(n, s);
      clearOutside(box);
      cairo_restore(cr_);
      drawn_ = true;
      return;
    }
    if (!clip && !fade) {
      body(n, s);
    } else {
      cairo_push_group(cr_);
      body(n, s);
      cairo_pattern_t* content = cairo_pop_group(cr_);
      if (fade) cairo_push_group(cr_);
      cairo_set_source(cr_, content);
      if (clip) {
        cairo_push_group(cr_);
        clipMask(*clip, n, s);
        cairo_pattern_t* mask = cairo_pop_group(cr_);
        cairo_set_source(cr_, content);
        cairo_mask(cr_, mask);
        cairo_pattern_destroy(mask);
      } else {
        cairo_paint(cr_);
      }
      if (fade) {
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, n.props.opacity);
      }
      cairo_pattern_destroy(content);
    }
    cairo_restore(cr_);
    drawn_ = true;
  }

 private:
  // Clips to the whole pixels that n (drawn under the current transform)
  // covers; false when it covers none, so there is nothing to draw.
  bool clipToCover(const Node& n, const Style& parent) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    const Rect r = measure(doc_, n, parent, Matrix{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0}, true);
    if (!(r.width > 0) || !(r.height > 0)) return false;
    // A pixel more on each side than the outline reaches: edges are smoothed.
    const double x0 = std::floor(r.x) - 1, y0 = std::floor(r.y) - 1;
    const double x1 = std::ceil(r.right()) + 1, y1 = std::ceil(r.bottom()) + 1;
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr_);
    cairo_set_matrix(cr_, &ctm);
    return true;
  }

  void body(const Node& n, const Style& s) {
    switch (n.kind) {
      case Node::Kind::Shape: shape(n, s); break;
      case Node::Kind::Group:
        for (auto& c : n.children)
          if (drawnWithParent(*c)) node(*c, s);
        break;
      case Node::Kind::Use: use(n, s); break;
      case Node::Kind::ClipPath: break;
    }
  }

  void use(const Node& n, const Style& s) {
    const Node* target = doc_.find(n.href);
    if (!target || useDepth_ >= kMaxUseDepth) return;
    for (const Node* p = &n; p; p = p->parent)
      if (p == target) return;  // a use inside what it shows would never end
    cairo_translate(cr_, n.useX, n.useY);
    ++useDepth_;
    node(*target, s);
    --useDepth_;
  }

  void shape(const Node& n, const Style& s) {
    if (!s.visible || n.path.empty()) return;
    drawn_ = true;
    cairo_new_path(cr_);
    appendPath(cr_, n.path);
    Rect box;
    if (s.fill.type == Paint::Type::Url || s.stroke.type == Paint::Type::Url) {
      double x1, y1, x2, y2;
      cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
      box = {x1, y1, x2 - x1, y2 - y1};
    }
    if (setPaint(cr_, doc_, s.fill, s.fillOpacity, s, box)) {
      cairo_set_fill_rule(cr_, s.fillRule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill_preserve(cr_);
    }
    if (s.hasStroke() && setPaint(cr_, doc_, s.stroke, s.strokeOpacity, s, box)) {
      setStrokeParameters(cr_, s);
      cairo_stroke_preserve(cr_);
    }
    cairo_new_path(cr_);
  }

  // Paints the clip path's shapes opaque; the result masks the element.
  void clipMask(const Node& clip, const Node& target, const Style& targetStyle) {
    if (!usable(clip.transform)) return;
    cairo_matrix_t m = toCairo(clip.transform);
    cairo_transform(cr_, &m);
    if (clip.boxUnits) {
      Rect b = localBounds(target);
      if (b.width <= 0 || b.height <= 0) return;
      cairo_translate(cr_, b.x, b.y);
      cairo_scale(cr_, b.width, b.height);
    }
    Style s = Style{}.inherit(clip.props);
    for (auto& c : clip.children) clipShape(*c, s, 0);
  }

  void clipShape(const Node& n, const Style& parent, int depth) {
    if (!n.props.display || !usable(n.transform) || depth > kMaxUseDepth) return;
    Style s = parent.inherit(n.props);
    cairo_save(cr_);
    cairo_matrix_t m = toCairo(n.transform);
    cairo_transform(cr_, &m);
    if (n.kind == Node::Kind::Shape && s.visible && !n.path.empty()) {
      cairo_new_path(cr_);
      appendPath(cr_, n.path);
      cairo_set_source_rgba(cr_, 0, 0, 0, 1);
      cairo_set_fill_rule(cr_, s.clipRule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr_);
    } else if (n.kind == Node::Kind::Use) {
      const Node* t = doc_.find(n.href);
      if (t && t->kind == Node::Kind::Shape) {
        cairo_translate(cr_, n.useX, n.useY);
        clipShape(*t, s, depth + 1);
      }
    }
    cairo_restore(cr_);
  }

  // Whether the clip path is a single shape (or a use of one) that comes
  // out as one rectangle on whole pixels under the present transform, and
  // that rectangle in device space (with any clip already set).
  bool clipIsOneBox(const Node& clip, cairo_rectangle_t& box) {
    if (clip.boxUnits || clip.children.size() != 1 || !usable(clip.transform)) return false;
    cairo_save(cr_);
    const bool one = [&] {
      cairo_matrix_t m = toCairo(clip.transform);
      cairo_transform(cr_, &m);
      Style s = Style{}.inherit(clip.props);
      const Node* n = clip.children.front().get();
      for (int depth = 0;; ++depth) {
        if (!n->props.display || !usable(n->transform) || depth > 1) return false;
        s = s.inherit(n->props);
        m = toCairo(n->transform);
        cairo_transform(cr_, &m);
        if (n->kind == Node::Kind::Shape) break;
        const Node* t = n->kind == Node::Kind::Use ? doc_.find(n->href) : nullptr;
        if (!t || t->kind != Node::Kind::Shape) return false;
        cairo_translate(cr_, n->useX, n->useY);
        n = t;
      }
      if (!s.visible || n->path.empty()) return false;
      cairo_new_path(cr_);
      appendPath(cr_, n->path);
      cairo_set_fill_rule(cr_, s.clipRule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr_);
      cairo_identity_matrix(cr_);
      cairo_rectangle_list_t* boxes = cairo_copy_clip_rectangle_list(cr_);
      const bool single = boxes->status == CAIRO_STATUS_SUCCESS && boxes->num_rectangles == 1;
      if (single) box = boxes->rectangles[0];
      cairo_rectangle_list_destroy(boxes);
      return single;
    }();
    cairo_restore(cr_);
    return one;
  }

  // Clears what lies outside `box` (device space) within the present clip.
  void clearOutside(const cairo_rectangle_t& box) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    cairo_rectangle(cr_, box.x, box.y, box.width, box.height);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }

  Rect localBounds(const Node& n);

  cairo_t* cr_;
  const Document& doc_;
  const bool targetClear_;
  bool drawn_ = false;  // anything painted on the target yet
  long count_ = 0;
  int useDepth_ = 0;
};

Rect Painter::localBounds(const Node& n) {
  Style parent = contextOf(doc_, n).style;
  return measure(doc_, n, parent, Matrix{}, false, false);
}

}  // namespace

void render(cairo_t* cr, const Document& doc, const std::string& elementId, bool targetClear) {
  if (!cr || !doc.root || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
  Painter painter(cr, doc, targetClear);
  cairo_save(cr);
  cairo_matrix_t view = toCairo(doc.viewTransform);
  cairo_transform(cr, &view);
  if (elementId.empty()) {
    painter.node(*doc.root, Style{});
  } else if (const Node* n = doc.find(elementId)) {
    // contextOf includes the view transform already.
    Context c = contextOf(doc, *n);
    cairo_restore(cr);
    cairo_save(cr);
    if (usable(c.matrix)) {
      cairo_matrix_t m = toCairo(c.matrix);
      cairo_transform(cr, &m);
      painter.node(*n, c.style);
    }
  } else {
    log("[SVG] " + doc.fileName + ": no element with id '" + elementId + "' to draw");
  }
  cairo_restore(cr);
}

}  // namespace rt::svg

namespace rt::svg {

Raster rasterize(const Document& doc, double scale, const std::string& elementId) {
  Raster out;
  out.scale = scale;
  if (!(scale > 0) || !std::isfinite(scale)) {
    log("[SVG] " + doc.fileName + ": cannot rasterise at scale " + std::to_string(scale));
    return out;
  }
  Rect b = bounds(doc, elementId);
  if (b.isEmpty()) return out;
  double x0 = std::floor(b.x * scale), y0 = std::floor(b.y * scale);
  double x1 = std::ceil(b.right() * scale), y1 = std::ceil(b.bottom() * scale);
  constexpr double kMaxSide = 8192;
  if (!(x1 - x0 <= kMaxSide) || !(y1 - y0 <= kMaxSide)) {
    log("[SVG] " + doc.fileName + ": raster of '" + elementId + "' would be larger than 8192 pixels a side");
    return out;
  }
  out.image = Image(int(x1 - x0), int(y1 - y0));
  out.origin = {x0 / scale, y0 / scale};
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      out.image.bytes(), CAIRO_FORMAT_ARGB32, out.image.width, out.image.height, out.image.stride());
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, -x0, -y0);
  cairo_scale(cr, scale, scale);
  render(cr, doc, elementId, true);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return out;
}

}  // namespace rt::svg
