#include "runtime/config/AssetText.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rt::config {

std::string assetRoot() {
  if (const char* env = std::getenv("OVRILLA_ASSETS"); env && *env) return env;
  return OVRILLA_SOURCE_DIR;
}

std::optional<std::string> readAssetText(const std::string& relativePath) {
  // Game-relative paths only: nothing above the root.
  if (relativePath.empty() || relativePath.front() == '/' || relativePath.find("..") != std::string::npos)
    return std::nullopt;
  std::ifstream in(assetRoot() + "/" + relativePath, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace rt::config
