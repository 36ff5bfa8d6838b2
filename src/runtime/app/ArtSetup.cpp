#include "runtime/app/ArtSetup.h"

#include <map>

#include "runtime/art/ArtError.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/core/Log.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/svg/Document.h"
#include "runtime/svg/SvgArt.h"
#include "runtime/text/TextMaker.h"

namespace rt {
namespace {

// Parsed drawings by full path, shared by every symbol cut from the same file.
class DrawingCache {
 public:
  explicit DrawingCache(art::FileReader read) : read_(std::move(read)) {}

  // Throws art::ArtError for a missing or broken file.
  std::shared_ptr<const svg::Document> get(const std::string& path, const art::SourcePos& usedAt) {
    if (auto it = docs_.find(path); it != docs_.end()) return it->second;
    auto text = read_(path);
    if (!text) throw art::ArtError(usedAt, "cannot read " + path);
    try {
      auto doc = std::make_shared<const svg::Document>(svg::parse(*text, path));
      docs_[path] = doc;
      return doc;
    } catch (const svg::SvgError& e) {
      throw art::ArtError(usedAt, e.what());
    }
  }

 private:
  art::FileReader read_;
  std::map<std::string, std::shared_ptr<const svg::Document>> docs_;
};

std::shared_ptr<const VectorArt> makeArt(DrawingCache& cache, const art::Library& lib, const art::Symbol& sym) {
  auto doc = cache.get(art::joinPath(lib.baseDir, sym.file), sym.pos);
  if (!sym.elementId.empty() && !doc->find(sym.elementId))
    throw art::ArtError(sym.pos, "no element \"" + sym.elementId + "\" in " + sym.file);
  return std::make_shared<svg::SvgArt>(doc, sym.elementId, sym.originX, sym.originY);
}

}  // namespace

void installLeafMakers(SymbolFactory& factory, const art::FileReader& read) {
  auto cache = std::make_shared<DrawingCache>(read);
  factory.setArtLoader([cache](const art::Library& lib, const art::Symbol& sym) -> std::shared_ptr<const VectorArt> {
    try {
      return makeArt(*cache, lib, sym);
    } catch (const art::ArtError& e) {
      log(std::string("[art] ") + e.what());
      return nullptr;
    }
  });
  factory.setTextMaker(text::textMaker());
}

std::shared_ptr<const art::Library> loadArt(const std::string& libraryPath, const art::FileReader& read) {
  auto lib = std::make_shared<const art::Library>(art::readLibrary(libraryPath, read));
  DrawingCache check(read);
  for (const auto& [name, sym] : lib->symbols)
    if (sym.kind == art::SymbolKind::Shape) makeArt(check, *lib, sym);
  auto& factory = SymbolFactory::instance();
  installLeafMakers(factory, read);
  factory.setLibrary(lib);
  return lib;
}

}  // namespace rt
