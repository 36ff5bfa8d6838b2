#pragma once
// The drawings of shape symbols: each SVG file of the library is read (through
// the library's FileReader) and parsed once, and every shape symbol drawn
// from it shows its element with the symbol's origin at (0, 0).
//
//   auto& f = rt::SymbolFactory::instance();
//   f.setLibrary(lib);
//   f.setArtLoader(rt::art::svgArtLoader());   // or svgArtLoader(packageReader)
#include <map>
#include <memory>
#include <mutex>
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

  // Measured on first use (most shapes of a library are not on screen yet
  // when it loads); safe from several threads.
  Rect bounds() const override;
  void draw(cairo_t* cr) const override;
  void drawOnClear(cairo_t* cr) const override;

 private:
  std::shared_ptr<const svg::Document> doc_;
  std::string elementId_;
  double originX_, originY_;
  mutable std::once_flag measured_;
  mutable Rect bounds_;
};

// The drawings of a library's shapes, each file read and parsed once.
class ShapeDrawings {
 public:
  explicit ShapeDrawings(FileReader read = fileSystemReader());
  // The art of a shape symbol; throws ArtError ("FILE:LINE: ...", the line
  // of the symbol) when its file is missing or broken or lacks the element.
  std::shared_ptr<const VectorArt> make(const Library& lib, const Symbol& sym);

 private:
  struct Entry {
    std::shared_ptr<const svg::Document> doc;
    std::string why;
  };
  FileReader read_;
  std::map<std::string, Entry> docs_;
};

// An art loader for SymbolFactory. Files are looked up relative to the
// library's folder; a drawing that cannot be read or parsed is logged once
// ("[art] FILE:LINE: what is wrong") and its shapes draw nothing.
SymbolFactory::ArtLoader svgArtLoader(FileReader read = fileSystemReader());
// The same over drawings already read (the start-up check reads them all).
SymbolFactory::ArtLoader svgArtLoader(std::shared_ptr<ShapeDrawings> drawings);

}  // namespace rt::art
