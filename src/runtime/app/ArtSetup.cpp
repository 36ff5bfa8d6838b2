#include "runtime/app/ArtSetup.h"

#include "runtime/art/LibraryReader.h"
#include "runtime/art/ShapeArt.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextMaker.h"

namespace rt {

void installLeafMakers(SymbolFactory& factory, const art::FileReader& read) {
  factory.setArtLoader(art::svgArtLoader(read));
  factory.setTextMaker(text::textMaker());
}

std::shared_ptr<const art::Library> loadArt(const std::string& libraryPath, const art::FileReader& read) {
  auto lib = std::make_shared<const art::Library>(art::readLibrary(libraryPath, read));
  art::ShapeDrawings check(read);
  for (const auto& [name, sym] : lib->symbols)
    if (sym.kind == art::SymbolKind::Shape) check.make(*lib, sym);
  auto& factory = SymbolFactory::instance();
  installLeafMakers(factory, read);
  factory.setLibrary(lib);
  return lib;
}

}  // namespace rt
