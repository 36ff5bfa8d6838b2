/*
 * Walks a display tree depth first, carrying the combined matrix and alpha down to the leaves, and
 * paints those into the pixels of an image the caller owns. drawFrame clears the image and starts
 * the walk at the root; node calls itself for children, and once more for an object with filters.
 * meanPixelDifference tells how far two finished frames lie apart.
 */
#pragma once
// The peer of the cached compositor: every frame, every shape and text is
// drawn again from its vector description straight into the target with
// Cairo, as a renderer without raster caching would. A clip with colour
// filters is drawn into a layer of its own, filtered, then laid down.
#include <cairo.h>

#include <cstdlib>

#include "runtime/core/Image.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Container.h"
#include "runtime/display/Graphic.h"

namespace bench {

class FullRedraw {
 public:
  // The surface draws straight into target's pixels, so target must outlive this object and keep
  // its buffer and size.
  explicit FullRedraw(rt::Image& target) : target_(&target) {
    surface_ = cairo_image_surface_create_for_data(target.bytes(), CAIRO_FORMAT_ARGB32, target.width, target.height,
                                                   target.stride());
  }
  ~FullRedraw() { cairo_surface_destroy(surface_); }
  FullRedraw(const FullRedraw&) = delete;
  FullRedraw& operator=(const FullRedraw&) = delete;

  void drawFrame(rt::DisplayObject& root, const rt::Matrix& view, uint32_t rgb) {
    std::fill(target_->pixels.begin(), target_->pixels.end(), 0xff000000u | (rgb & 0xffffff));
    // The fill went past Cairo, which must be told before it draws; the flush below makes its
    // drawing readable in the pixels.
    cairo_surface_mark_dirty(surface_);
    cairo_t* cr = cairo_create(surface_);
    node(cr, root, view * root.transform(), 1.0, true);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }

 private:
  void node(cairo_t* cr, rt::DisplayObject& o, const rt::Matrix& m, double alpha, bool withFilters) {
    if (!o.visible()) return;
    alpha *= o.alpha();
    if (alpha <= 0.002) return;
    if (withFilters && !o.filters().empty()) {
      // As large as the target, so the same matrix holds inside the layer.
      rt::Image layer(target_->width, target_->height, 0);
      cairo_surface_t* s = cairo_image_surface_create_for_data(layer.bytes(), CAIRO_FORMAT_ARGB32, layer.width,
                                                               layer.height, layer.stride());
      cairo_t* lcr = cairo_create(s);
      // Passing false keeps this second visit from entering the filter branch again without end;
      // children still get their own filters.
      node(lcr, o, m, 1.0, false);
      cairo_destroy(lcr);
      cairo_surface_flush(s);
      // Filters change the raw pixels, hence the flush before and the dirty mark after.
      for (auto& f : o.filters()) f.apply(layer);
      cairo_surface_mark_dirty(s);
      cairo_save(cr);
      cairo_identity_matrix(cr);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint_with_alpha(cr, alpha);
      cairo_restore(cr);
      cairo_surface_destroy(s);
      return;
    }
    if (auto* c = o.asContainer()) {
      for (auto& child : c->childList()) node(cr, *child, m * child->transform(), alpha, true);
      return;
    }
    cairo_save(cr);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
    // Painted whole in a group first, so at alpha 0.5 a shape's line and fill don't show through
    // each other.
    if (alpha < 0.998) cairo_push_group(cr);
    if (auto* g = dynamic_cast<rt::Graphic*>(&o)) {
      g->paint(cr);
    } else if (auto* b = dynamic_cast<rt::Bitmap*>(&o)) {
      const rt::ImagePtr& img = b->bitmapData();
      if (img && !img->empty()) {
        cairo_surface_t* s = cairo_image_surface_create_for_data(img->bytes(), CAIRO_FORMAT_ARGB32, img->width,
                                                                 img->height, img->stride());
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(s);
      }
    }
    if (alpha < 0.998) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
  }

  rt::Image* target_;
  cairo_surface_t* surface_;
};

// Mean absolute difference of two same-sized frames, per colour channel, in
// 0..255 steps.
inline double meanPixelDifference(const rt::Image& a, const rt::Image& b) {
  // Frames that can't be compared count as the greatest difference.
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 255;
  uint64_t sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    uint32_t p = a.pixels[i], q = b.pixels[i];
    // Shifts 0, 8 and 16 leave the alpha byte out. A single pixel off by 3 in one channel gives 3
    // / 3 = 1.
    for (int shift = 0; shift < 24; shift += 8)
      sum += uint64_t(std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
  }
  return double(sum) / (double(a.pixels.size()) * 3);
}

}  // namespace bench
