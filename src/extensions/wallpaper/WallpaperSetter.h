#pragma once
// Sets the device wallpaper from a picture file. Only phones have one: a
// desktop registers no wallpaper setter at all, so the game's lookup by name
// fails and the wallpaper button is hidden. The fake records what it was
// given.
#include <string>
#include <vector>

#include "extensions/Registry.h"

namespace rt::ext {

class WallpaperSetter : public Extension {
 public:
  static constexpr const char* kName = "ovrilla.Wallpaper";
  std::string extensionName() const override { return kName; }

  virtual bool isSupported() const = 0;
  // False when the wallpaper was not set.
  virtual bool setWallpaper(const std::string& imagePath, bool scaleToFit = true) = 0;
};

class FakeWallpaperSetter final : public WallpaperSetter {
 public:
  struct Call {
    std::string path;
    bool scaleToFit;
  };
  bool isSupported() const override { return true; }
  bool setWallpaper(const std::string& imagePath, bool scaleToFit = true) override;
  const std::vector<Call>& calls() const { return calls_; }
  std::string lastPath() const { return calls_.empty() ? "" : calls_.back().path; }
  // On: every later call is recorded and answers that the wallpaper was not set.
  void setFails(bool on) { fails_ = on; }

 private:
  std::vector<Call> calls_;
  bool fails_ = false;
};

}  // namespace rt::ext
