#pragma once
// Reads a small text file shipped with the game, by its path below the game
// folder (rt::assets::root()).
#include <optional>
#include <string>

namespace rt::config {

// The folder that holds config/, data/ and assets/ (rt::assets::root()).
std::string assetRoot();
// The whole file, or nothing when it is missing or unreadable (not logged here).
std::optional<std::string> readAssetText(const std::string& relativePath);

}  // namespace rt::config
