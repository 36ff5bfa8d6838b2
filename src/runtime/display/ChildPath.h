#pragma once
// A display object found by the instance names along a dotted path from
// another one: childAt(*root, "bagMc.itemMc2") is root's child bagMc's child
// itemMc2. Null when the path is empty or a name on it is not there.
#include <string>

#include "runtime/display/DisplayObject.h"

namespace rt {

DisplayObjectPtr childAt(DisplayObject& from, const std::string& path);

}  // namespace rt
