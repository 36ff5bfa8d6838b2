#pragma once
// Reads autopilot scripts: one command per line, blank lines and # comments
// allowed (docs/autopilot.md has the language). Every bad line is reported,
// not only the first, so a script can be fixed in one go.
//
//   auto script = rt::autopilot::readScriptFile("tests/autopilot/title.autopilot");
//   if (!script.ok()) for (auto& e : script.errors) rt::log(script.describe(e));
#include <string>
#include <string_view>

#include "runtime/autopilot/Script.h"

namespace rt::autopilot {

// `file` only names the script in messages.
Script readScript(std::string_view source, const std::string& file);
// Reads a file; an unreadable file is a script error on line 0.
Script readScriptFile(const std::string& path);

// Frames per second of the stage; `wait N frames` and `within N frames` use it.
inline constexpr double kFrameMs = 1000.0 / 30.0;

}  // namespace rt::autopilot
