/*
 * Turns a two-step path into one flat key: the outer object answers a property read with a new
 * Group, which joins its name to the next property and calls the setter or reader it shares with
 * the outer object.
 */
#include "extensions/ScriptedSettings.h"

#include <cmath>

namespace rt::ext {

namespace {

class Group : public rt::Object {
 public:
  Group(std::string name, std::shared_ptr<ScriptedSettings::Setter> set, std::shared_ptr<ScriptedSettings::Reader> read)
      : name_(std::move(name)), set_(std::move(set)), read_(std::move(read)) {}
  bool setProperty(const std::string& key, const rt::Value& v) override {
    // Writing fill on the group ads calls the setter with "ads.fill"; with an empty setter the
    // write returns false.
    return *set_ && (*set_)(name_ + "." + key, ScriptedSettings::settingText(v));
  }
  rt::Value getProperty(const std::string& key) const override {
    return *read_ ? (*read_)(name_ + "." + key) : rt::Value();
  }

 private:
  std::string name_;
  std::shared_ptr<ScriptedSettings::Setter> set_;
  std::shared_ptr<ScriptedSettings::Reader> read_;
};

}  // namespace

rt::Value ScriptedSettings::getProperty(const std::string& group) const {
  if (group.empty()) return {};
  return rt::Value(std::static_pointer_cast<rt::Object>(std::make_shared<Group>(group, set_, read_)));
}

std::string ScriptedSettings::settingText(const rt::Value& v) {
  if (v.isBool()) return v.toBool() ? "1" : "0";
  if (v.isReal()) {
    double d = v.toReal();
    // 3.0 becomes "3", while 2.5 goes on to toText. The finite and size tests keep the cast inside
    // the range of int64_t.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(int64_t(d));
  }
  return v.toText();
}

}  // namespace rt::ext
