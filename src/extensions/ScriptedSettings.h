#pragma once
// The fakes' scripted settings as an object that autopilot paths reach:
//
//   set ext.ads.fill = 0        # FakeExtensions::set("ads.fill", "0")
//   set ext.rating.answer = "later"
//
// "ext" is bound by whoever starts the game; each group ("ads", "rating" ...)
// reads as an object whose properties are written as settings and read
// through the reader, when one is given (what the fakes were handed:
// ext.album.added). true and false are handed over as 1 and 0, whole
// numbers without a fraction.
#include <functional>
#include <memory>
#include <string>

#include "runtime/core/Value.h"

namespace rt::ext {

class ScriptedSettings : public rt::Object {
 public:
  using Setter = std::function<bool(const std::string& key, const std::string& value)>;
  using Reader = std::function<rt::Value(const std::string& key)>;
  explicit ScriptedSettings(Setter set, Reader read = {})
      : set_(std::make_shared<Setter>(std::move(set))), read_(std::make_shared<Reader>(std::move(read))) {}

  rt::Value getProperty(const std::string& group) const override;

  // The text a script's value is handed over as.
  static std::string settingText(const rt::Value& v);

 private:
  std::shared_ptr<Setter> set_;
  std::shared_ptr<Reader> read_;
};

}  // namespace rt::ext
