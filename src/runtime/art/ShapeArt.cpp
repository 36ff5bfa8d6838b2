/*
 * Gives shape symbols their art from SVG documents shared by path. The loader finds or parses the
 * document, checks the element id and passes both to SvgShapeArt, which measures itself once when
 * built. Copies of the loader share one document map, and each piece of art keeps its document
 * alive.
 */
#include "runtime/art/ShapeArt.h"

#include <map>

#include "runtime/core/Log.h"
#include "runtime/svg/Render.h"

namespace rt::art {

SvgShapeArt::SvgShapeArt(std::shared_ptr<const svg::Document> doc, std::string elementId, double originX,
                         double originY)
    : doc_(std::move(doc)), elementId_(std::move(elementId)), originX_(originX), originY_(originY) {
  Rect b = svg::bounds(*doc_, elementId_);
  // The same shift as in draw(): a box at (10, 20) with origin (4, 5) lands at (6, 15).
  if (!b.isEmpty()) bounds_ = {b.x - originX_, b.y - originY_, b.width, b.height};
}

void SvgShapeArt::draw(cairo_t* cr) const {
  cairo_save(cr);
  cairo_translate(cr, -originX_, -originY_);
  svg::render(cr, *doc_, elementId_);
  cairo_restore(cr);
}

SymbolFactory::ArtLoader svgArtLoader(FileReader read) {
  // Parsed drawings by path; a failed one is kept as null so it is told once.
  auto docs = std::make_shared<std::map<std::string, std::shared_ptr<const svg::Document>>>();
  return [docs, read = std::move(read)](const Library& lib,
                                        const Symbol& sym) -> std::shared_ptr<const VectorArt> {
    const std::string path = joinPath(lib.baseDir, sym.file);
    auto it = docs->find(path);
    if (it == docs->end()) {
      std::shared_ptr<const svg::Document> doc;
      if (auto text = read(path)) {
        try {
          doc = std::make_shared<const svg::Document>(svg::parse(*text, path));
        } catch (const svg::SvgError& e) {
          log(std::string("[art] ") + e.what());
        }
      } else {
        log("[art] " + path + ": cannot read the drawing of " + sym.name);
      }
      it = docs->emplace(path, std::move(doc)).first;
    }
    if (!it->second) return nullptr;
    // Not remembered, unlike a failed parse: the document still serves other symbols, and asking
    // again logs again.
    if (!sym.elementId.empty() && !it->second->find(sym.elementId)) {
      log("[art] " + path + ": no element with id '" + sym.elementId + "' for " + sym.name);
      return nullptr;
    }
    return std::make_shared<SvgShapeArt>(it->second, sym.elementId, sym.originX, sym.originY);
  };
}

}  // namespace rt::art
