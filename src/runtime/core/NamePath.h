#pragma once
// Dotted name paths, the way the art, the scenes, the consent scripts and
// the autopilot name things: "bagMc.itemMc2", "root.levelNum",
// "btnMainConsent.scaleX".
//
//   rt::splitPath("a.b.c");   // {"a", "b", "c"}; "a..b" keeps the empty name between
//   rt::childAt(*root, "bagMc.itemMc2");   // display/ChildPath.h
#include <string>
#include <vector>

namespace rt {

std::vector<std::string> splitPath(const std::string& path);

}  // namespace rt
