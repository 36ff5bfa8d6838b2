#include "runtime/app/ArtSetup.h"

#include "runtime/art/LibraryReader.h"
#include "runtime/display/ShapeArt.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextMaker.h"

namespace rt {

void installLeafMakers(SymbolFactory& factory, const art::FileReader& read) {
  factory.setArtLoader(art::svgArtLoader(read));
  factory.setTextMaker(text::textMaker());
}

std::shared_ptr<const art::Library> loadArt(const std::string& libraryPath, const art::FileReader& read) {
  auto lib = std::make_shared<const art::Library>(art::readLibrary(libraryPath, read));
  // Every drawing is read and parsed once, here; the shapes made later reuse them.
  auto drawings = std::make_shared<art::ShapeDrawings>(read);
  for (const auto& [name, sym] : lib->symbols)
    if (sym.kind == art::SymbolKind::Shape) drawings->make(*lib, sym);
  auto& factory = SymbolFactory::instance();
  factory.setArtLoader(art::svgArtLoader(drawings));
  factory.setTextMaker(text::textMaker());
  factory.setLibrary(lib);
  return lib;
}

}  // namespace rt
