#pragma once
// Reading and writing along property paths such as "bg.mc.frameS" or
// "btnMainConsent.scaleX". Objects with a closed set of properties (elements,
// the interpreter) fail on a name they lack; plain art clips read none.
// Every failure throws ScriptError.
#include <string>
#include <vector>

#include "runtime/core/NamePath.h"
#include "runtime/core/Value.h"

namespace ovrilla {

using rt::splitPath;

rt::Value readPath(rt::Object& start, const std::vector<std::string>& names);

// Each name but the last must reach a clip. A last name "frameS" or "frameP"
// sends the clip reached so far to the frame (number or label) given by the
// value, stopped or playing; otherwise the last name is set, converted to the
// property's type.
void writePath(rt::Object& start, const std::vector<std::string>& names, const rt::Value& value);

}  // namespace ovrilla
