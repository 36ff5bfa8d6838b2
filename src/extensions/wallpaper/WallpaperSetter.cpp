/*
 * Records each wallpaper request before the answer is chosen, so a refused one appears in the list
 * as well.
 */
#include "extensions/wallpaper/WallpaperSetter.h"

#include "runtime/core/Log.h"

namespace rt::ext {

bool FakeWallpaperSetter::setWallpaper(const std::string& imagePath, bool scaleToFit) {
  calls_.push_back({imagePath, scaleToFit});
  if (fails_) {
    rt::log("[Wallpaper] refused " + imagePath);
    return false;
  }
  rt::log("[Wallpaper] set from " + imagePath);
  return true;
}

}  // namespace rt::ext
