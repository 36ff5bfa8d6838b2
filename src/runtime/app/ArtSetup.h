#pragma once
// Ties the symbol library to the readers of its leaves: SVG drawings for
// shapes, the text engine for text fields and the picture decoders for
// bitmaps. The art ships with the game, so loadArt reads every drawing the
// library names up front and reports the first broken one: a broken file is
// a build defect, caught at start and not when a scene first shows it.
//
//   auto lib = rt::loadArt("assets/art/library.sym");  // throws rt::art::ArtError
//   rt::SymbolFactory::instance().setLibrary(lib);
#include <memory>
#include <string>

#include "runtime/art/FileReader.h"
#include "runtime/art/SymbolModel.h"

namespace rt {

class SymbolFactory;

// Reads the library and every SVG it names; installs the leaf makers on the
// factory. Throws art::ArtError naming the file and line of the fault.
std::shared_ptr<const art::Library> loadArt(const std::string& libraryPath,
                                            const art::FileReader& read = art::fileSystemReader());

// The leaf makers alone (tests that build libraries in code).
void installLeafMakers(SymbolFactory& factory, const art::FileReader& read = art::fileSystemReader());

}  // namespace rt
