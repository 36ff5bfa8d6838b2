/*
 * Lets a script read and change the fake extensions by a path of group and key. Asking for a group
 * gives a small object that remembers its name and passes reads to read and writes to apply. Only
 * a write puts the group's fake into the registry; reading leaves the registry as it was.
 */
#include "extensions/FakeSettings.h"

namespace rt::ext {
namespace {

// Holds a plain reference to its owner, so it must not be used after the FakeSettings is gone.
class Group : public rt::Object {
 public:
  Group(FakeSettings& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  bool setProperty(const std::string& key, const rt::Value& v) override { return owner_.apply(name_, key, v); }
  rt::Value getProperty(const std::string& key) const override { return owner_.read(name_, key); }

 private:
  FakeSettings& owner_;
  std::string name_;
};

std::shared_ptr<Extension> fakeOf(const FakeExtensions& f, const std::string& group) {
  if (group == "album") return f.album;
  if (group == "wallpaper") return f.wallpaper;
  if (group == "save") return f.saveDialog;
  if (group == "ads") return f.ads;
  if (group == "adid") return f.advertisingId;
  if (group == "rating") return f.rating;
  if (group == "promotion") return f.promotion;
  return nullptr;
}

}  // namespace

rt::Value FakeSettings::getProperty(const std::string& group) const {
  // An unknown group gives an empty value, not an object whose writes would all fail.
  if (!fakeOf(*fakes_, group)) return {};
  return rt::Value(std::static_pointer_cast<rt::Object>(
      std::make_shared<Group>(const_cast<FakeSettings&>(*this), group)));
}

rt::Value FakeSettings::read(const std::string& group, const std::string& key) const {
  if (group == "album" && key == "added") return rt::Value(fakes_->album->picturesAdded());
  if (group == "wallpaper" && key == "calls") return rt::Value(int(fakes_->wallpaper->calls().size()));
  if (group == "wallpaper" && key == "lastPath") return rt::Value(fakes_->wallpaper->lastPath());
  if (group == "save" && key == "offers") return rt::Value(int(fakes_->saveDialog->offers().size()));
  // Other keys, including those that can be set, read as an empty value.
  return {};
}

bool FakeSettings::apply(const std::string& group, const std::string& key, const rt::Value& value) {
  auto fake = fakeOf(*fakes_, group);
  if (!fake) return false;
  // Compared by identity, so the fake is added on the first write and again only if something else
  // has taken its place. For album and supported, the key passed on is "album.supported".
  if (registry_.find(fake->extensionName()) != fake) registry_.add(fake);
  return fakes_->set(group + "." + key, value.toText());
}

}  // namespace rt::ext
