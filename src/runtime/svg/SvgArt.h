#pragma once
// One SVG drawing (or one element of it) as the vector art of a shape. The
// registration point is moved to the local origin, so a symbol whose origin
// is (40, 30) in its drawing puts that point at the shape's x, y.
//
//   auto doc = std::make_shared<const rt::svg::Document>(rt::svg::parse(text, "fish.svg"));
//   auto fish = std::make_shared<rt::Shape>(std::make_shared<rt::svg::SvgArt>(doc, "tail", 40, 30));
#include <memory>
#include <string>

#include "runtime/display/Shape.h"
#include "runtime/svg/Document.h"

namespace rt::svg {

class SvgArt : public VectorArt {
 public:
  SvgArt(std::shared_ptr<const Document> doc, std::string elementId, double originX, double originY);
  Rect bounds() const override { return bounds_; }
  void draw(cairo_t* cr) const override;

 private:
  std::shared_ptr<const Document> doc_;
  std::string id_;
  double ox_, oy_;
  Rect bounds_;
};

}  // namespace rt::svg
