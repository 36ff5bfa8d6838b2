#pragma once
// Puts a text of the game's table into a named text field of a clip: the
// shell's one way to place its texts, so a change of language re-places them.
#include <string>
#include <string_view>

#include "runtime/display/Container.h"

namespace ovrilla {

void placeText(rt::Container& parent, const std::string& field, std::string_view key, int maxLines, bool remember,
               const std::string& caseMode);

}  // namespace ovrilla
