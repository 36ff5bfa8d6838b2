/*
 * Walks down from the start object one name at a time, taking the child found by each name as the
 * next parent.
 */
#include "runtime/display/ChildPath.h"

#include "runtime/core/NamePath.h"
#include "runtime/display/Container.h"

namespace rt {

DisplayObjectPtr childAt(DisplayObject& from, const std::string& path) {
  if (path.empty()) return nullptr;
  DisplayObject* at = &from;
  DisplayObjectPtr found;
  for (const std::string& name : splitPath(path)) {
    // A name below something that is not a container ends the walk with null.
    Container* c = at ? at->asContainer() : nullptr;
    if (!c) return nullptr;
    found = c->getChildByName(name);
    if (!found) return nullptr;
    at = found.get();
  }
  return found;
}

}  // namespace rt
