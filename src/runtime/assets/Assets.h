#pragma once
// The one way the game reads its own files (art, sounds, data). On the
// desktop they live in a folder; a phone build reads the same relative paths
// from its package. The root is, in order: the folder set with setRoot, the
// OVRILLA_ASSETS environment variable, an "assets" folder beside the
// executable, the source tree's assets folder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt::assets {

void setRoot(const std::string& folder);
// The folder in use (the default is worked out on first use).
std::string root();

// The bytes of the asset at a relative path such as "sounds/bg1.ogg"; none
// (logged) when it is missing or the path leaves the asset folder.
std::optional<std::vector<uint8_t>> read(const std::string& relativePath);
bool exists(const std::string& relativePath);

// False for absolute paths and paths with "." or ".." parts.
bool isSafeRelativePath(const std::string& relativePath);

}  // namespace rt::assets
