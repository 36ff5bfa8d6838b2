/*
 * Turns shape symbols into drawable SVG art. The loader returned by svgArtLoader calls
 * ShapeDrawings::make, which parses a file when it is first asked for and hands out SvgShapeArt
 * objects sharing that one parsed document. Problems leave make as ArtError, and the loader turns
 * them into a log line and a null drawing.
 */
#include "runtime/display/ShapeArt.h"

#include <map>
#include <set>

#include "runtime/core/Log.h"
#include "runtime/art/ArtError.h"
#include "runtime/svg/Render.h"

namespace rt::art {

SvgShapeArt::SvgShapeArt(std::shared_ptr<const svg::Document> doc, std::string elementId, double originX,
                         double originY)
    : doc_(std::move(doc)), elementId_(std::move(elementId)), originX_(originX), originY_(originY) {}

Rect SvgShapeArt::bounds() const {
  std::call_once(measured_, [this] {
    Rect b = svg::bounds(*doc_, elementId_);
    // With origin (10, 5), a box at (30, 25) is reported at (20, 20). An empty box is not shifted;
    // bounds_ then stays as constructed.
    if (!b.isEmpty()) bounds_ = {b.x - originX_, b.y - originY_, b.width, b.height};
  });
  return bounds_;
}

void SvgShapeArt::draw(cairo_t* cr) const {
  cairo_save(cr);
  cairo_translate(cr, -originX_, -originY_);
  svg::render(cr, *doc_, elementId_);
  cairo_restore(cr);
}

void SvgShapeArt::drawOnClear(cairo_t* cr) const {
  cairo_save(cr);
  cairo_translate(cr, -originX_, -originY_);
  svg::render(cr, *doc_, elementId_, true);
  cairo_restore(cr);
}

ShapeDrawings::ShapeDrawings(FileReader read) : read_(std::move(read)) {}

std::shared_ptr<const VectorArt> ShapeDrawings::make(const Library& lib, const Symbol& sym) {
  const std::string path = joinPath(lib.baseDir, sym.file);
  auto it = docs_.find(path);
  if (it == docs_.end()) {
    // A failed file is kept as null so it is read and told once.
    std::shared_ptr<const svg::Document> doc;
    std::string why;
    if (auto text = read_(path)) {
      try {
        doc = std::make_shared<const svg::Document>(svg::parse(*text, path));
      } catch (const svg::SvgError& e) {
        why = e.what();
      }
    } else {
      why = path + ": cannot read the drawing of " + sym.name;
    }
    // The reason is stored with the null document because later symbols of the same file throw it
    // again, each with its own sym.pos.
    it = docs_.emplace(path, Entry{std::move(doc), why}).first;
  }
  if (!it->second.doc) throw ArtError(sym.pos, it->second.why);
  if (!sym.elementId.empty() && !it->second.doc->find(sym.elementId))
    throw ArtError(sym.pos, path + ": no element with id '" + sym.elementId + "' for " + sym.name);
  return std::make_shared<SvgShapeArt>(it->second.doc, sym.elementId, sym.originX, sym.originY);
}

SymbolFactory::ArtLoader svgArtLoader(FileReader read) {
  return svgArtLoader(std::make_shared<ShapeDrawings>(std::move(read)));
}

SymbolFactory::ArtLoader svgArtLoader(std::shared_ptr<ShapeDrawings> drawings) {
  // Held by shared pointer so that copies of the returned std::function share one record of what
  // was logged.
  auto told = std::make_shared<std::set<std::string>>();
  return [drawings, told](const Library& lib, const Symbol& sym) -> std::shared_ptr<const VectorArt> {
    try {
      return drawings->make(lib, sym);
    } catch (const ArtError& e) {
      if (told->insert(e.detail()).second) log("[art] " + e.detail());
      return nullptr;
    }
  };
}

}  // namespace rt::art
