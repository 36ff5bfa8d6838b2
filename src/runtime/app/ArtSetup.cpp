#include "runtime/app/ArtSetup.h"

#include "runtime/art/LibraryReader.h"
#include "runtime/display/RasterWarmup.h"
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
  auto& factory = SymbolFactory::instance();
  installLeafMakers(factory, read);
  factory.setLibrary(lib);
  // Drawing every frame, the screens to come are drawn ahead from their
  // drawings, so every drawing is parsed now rather than on a frame. A run
  // that draws only its screenshots parses each when a shape first shows it.
  if (RasterWarmup::instance().enabled())
    for (const auto& [name, sym] : lib->symbols)
      if (sym.kind == art::SymbolKind::Shape) factory.artFor(*lib, sym);
  return lib;
}

}  // namespace rt
