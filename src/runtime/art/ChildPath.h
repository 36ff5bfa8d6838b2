#pragma once
// Following a dotted instance path ("panelMc.okBtn") through the children of
// library symbols, as the game reaches art children by name. The first name
// is looked up on one frame of the symbol (or on any frame), each later name
// on any frame of the symbol placed before it; a name placed on several frame
// ranges may place a different symbol on each, and every one is tried.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/art/SymbolModel.h"

namespace rt::art {

struct PathMatch {
  // Symbols the whole path can end on (empty when the path is not found).
  std::vector<const Symbol*> ends;
  // When not found: how far the path got ("panelMc") and why it stops there
  // ("panelMc is a Panel, which has no child okBtn").
  std::string reached;
  std::string why;
  bool found() const { return !ends.empty(); }
};

// `frame` 0 means any frame. Unknown symbols are passed over.
PathMatch findChildPath(const Library& lib, const Symbol& from, std::string_view path, int frame = 0);

}  // namespace rt::art
