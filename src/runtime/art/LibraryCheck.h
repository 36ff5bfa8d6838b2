#pragma once
// Checks that need the whole library, once every file is read: children
// place symbols that exist, no clip contains itself, and the children and
// child frames that frame actions name are there. Throws ArtError at the
// line of the first fault.
#include "runtime/art/SymbolModel.h"

namespace rt::art {

void checkLibrary(const Library& lib);

}  // namespace rt::art
