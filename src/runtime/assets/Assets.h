#pragma once
// The one way the game finds its own files: the art and sounds (assets/),
// the localisation data (data/), the configuration (config/) and the fonts
// (fonts/), all at relative paths below one game folder, the root. On the
// desktop it is a folder; a phone build reads the same relative paths from
// its package. The root is, in order: the folder set with setRoot (or the
// one override, the OVRILLA_ASSETS environment variable), an installed
// game's share/ovrilla beside the executable's bin/, the executable's own
// folder when it holds assets/, the source tree.
//
//   rt::assets::read("assets/sounds/bg1.ogg");
//   rt::assets::path("assets/art/library.sym");   // "<root>/assets/art/library.sym"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt::assets {

void setRoot(const std::string& folder);
// The root picked again from the environment and the executable (tests).
void resetRoot();
// The folder in use (the default is worked out on first use).
std::string root();

// The bytes of the asset at a relative path such as "assets/sounds/bg1.ogg"; none
// (logged) when it is missing or the path leaves the asset folder.
std::optional<std::vector<uint8_t>> read(const std::string& relativePath);
bool exists(const std::string& relativePath);
// The full path of a relative one below the root; empty for a path that is
// not safe (see isSafeRelativePath).
std::string path(const std::string& relativePath);

// False for absolute paths and paths with "." or ".." parts.
bool isSafeRelativePath(const std::string& relativePath);

}  // namespace rt::assets
