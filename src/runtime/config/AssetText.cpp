#include "runtime/config/AssetText.h"

#include "runtime/assets/Assets.h"

namespace rt::config {

std::string assetRoot() { return assets::root(); }

std::optional<std::string> readAssetText(const std::string& relativePath) {
  // Game-relative paths only: nothing above the root.
  if (!assets::exists(relativePath)) return std::nullopt;
  auto bytes = assets::read(relativePath);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace rt::config
