#pragma once
// The drawings of shape symbols: each SVG file of the library is read (through
// the library's FileReader) and parsed once, and every shape symbol drawn
// from it shows its element with the symbol's origin at (0, 0).
//
//   auto& f = rt::SymbolFactory::instance();
//   f.setLibrary(lib);
//   f.setArtLoader(rt::art::svgArtLoader());   // or svgArtLoader(packageReader)
#include <memory>
#include <string>

#include "runtime/art/FileReader.h"
#include "runtime/display/Shape.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/svg/Document.h"

namespace rt::art {

class SvgShapeArt : public VectorArt {
 public:
  // Draws `elementId` of `doc` (the whole drawing when empty) so that the
  // drawing's point (originX, originY) is at (0, 0).
  SvgShapeArt(std::shared_ptr<const svg::Document> doc, std::string elementId, double originX, double originY);

  Rect bounds() const override { return bounds_; }
  void draw(cairo_t* cr) const override;

 private:
  std::shared_ptr<const svg::Document> doc_;
  std::string elementId_;
  double originX_, originY_;
  Rect bounds_;
};

// An art loader for SymbolFactory. Files are looked up relative to the
// library's folder; a drawing that cannot be read or parsed is logged once
// ("[art] FILE:LINE: what is wrong") and its shapes draw nothing.
SymbolFactory::ArtLoader svgArtLoader(FileReader read = fileSystemReader());

}  // namespace rt::art
