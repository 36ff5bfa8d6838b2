#pragma once
// Ties the symbol library to the readers of its leaves: SVG drawings for
// shapes, the text engine for text fields and the picture decoders for
// bitmaps. The library is read and checked whole at start (its lines, the
// files its leaves name and the element ids they pick); a drawing is parsed
// when a shape first shows it, or at start when the screens are drawn ahead
// (a window). A drawing that cannot be read or parsed is logged once with
// its file and line and its shapes draw nothing; the game's own
// drawings are all parsed and rendered by its art test.
//
//   auto lib = rt::loadArt("assets/art/library.sym");  // throws rt::art::ArtError
//   rt::SymbolFactory::instance().setLibrary(lib);
#include <memory>
#include <string>

#include "runtime/art/FileReader.h"
#include "runtime/art/SymbolModel.h"

namespace rt {

class SymbolFactory;

// Reads the library; installs it and the leaf makers on the factory. Throws
// art::ArtError naming the file and line of a fault in the library.
std::shared_ptr<const art::Library> loadArt(const std::string& libraryPath,
                                            const art::FileReader& read = art::fileSystemReader());

// The leaf makers alone (tests that build libraries in code).
void installLeafMakers(SymbolFactory& factory, const art::FileReader& read = art::fileSystemReader());

}  // namespace rt
