#pragma once
// The scripted settings of the fakes as properties, for the autopilot:
//
//   set fakes.album.supported = true     # the device has a photo album now
//   set fakes.album.next = "error"       # and it refuses the next picture
//   set fakes.wallpaper.fails = true
//   expect fakes.album.added == 1        # what the fakes were handed
//
// The first setting of a group puts that group's fake into the registry in
// place of whatever was there (a desktop has no album and no wallpaper
// setter: this is how a script gives it one). Keys and values are those of
// FakeExtensions::set; a setting that does not fit fails the script line.
#include <memory>
#include <string>

#include "extensions/Registry.h"
#include "extensions/StandIns.h"
#include "runtime/core/Value.h"

namespace rt::ext {

class FakeSettings : public rt::Object {
 public:
  FakeSettings(std::shared_ptr<FakeExtensions> fakes, Registry& registry)
      : fakes_(std::move(fakes)), registry_(registry) {}

  // The group ("album", "wallpaper", "save", "ads", "adid", "rating", "promotion").
  rt::Value getProperty(const std::string& group) const override;

  // Registers the group's fake, then applies group.key = value.
  bool apply(const std::string& group, const std::string& key, const rt::Value& value);
  // What the fakes were handed: album.added (pictures), wallpaper.calls,
  // wallpaper.lastPath, save.offers.
  rt::Value read(const std::string& group, const std::string& key) const;

 private:
  std::shared_ptr<FakeExtensions> fakes_;
  Registry& registry_;
};

}  // namespace rt::ext
