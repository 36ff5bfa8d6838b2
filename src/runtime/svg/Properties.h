#pragma once
// Reading presentation properties into Properties, from an attribute
// (fill="red") or from a style="" text (style="fill:red;stroke:none").
// Properties the renderer does not use are ignored; a bad value of one it
// uses throws ValueError.
#include <string_view>

#include "runtime/svg/Document.h"

namespace rt::svg {

bool isPresentationProperty(std::string_view name);
void applyProperty(Properties& p, std::string_view name, std::string_view value);
void applyStyle(Properties& p, std::string_view style);

}  // namespace rt::svg
