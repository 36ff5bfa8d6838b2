/*
 * Adapts one element of a shared document to the shape interface: measured once at construction,
 * rendered anew on each draw, with both shifted by the same origin.
 */
#include "runtime/svg/SvgArt.h"

#include "runtime/svg/Render.h"

namespace rt::svg {

SvgArt::SvgArt(std::shared_ptr<const Document> doc, std::string elementId, double originX, double originY)
    : doc_(std::move(doc)), id_(std::move(elementId)), ox_(originX), oy_(originY) {
  Rect b = svg::bounds(*doc_, id_);
  bounds_ = b.isEmpty() ? Rect{} : Rect{b.x - ox_, b.y - oy_, b.width, b.height};
}

void SvgArt::draw(cairo_t* cr) const {
  cairo_save(cr);
  cairo_translate(cr, -ox_, -oy_);
  svg::render(cr, *doc_, id_);
  cairo_restore(cr);
}

}  // namespace rt::svg
