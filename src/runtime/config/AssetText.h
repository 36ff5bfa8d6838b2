#pragma once
// Reads a small text file shipped with the game, by its path under the asset
// root (OVRILLA_ASSETS, else the source tree). Kept to this one function so
// that it can move onto the asset module without touching its callers.
#include <optional>
#include <string>

namespace rt::config {

// The folder that holds config/, data/ and assets/.
std::string assetRoot();
// The whole file, or nothing when it is missing or unreadable (not logged here).
std::optional<std::string> readAssetText(const std::string& relativePath);

}  // namespace rt::config
