#pragma once
// The consent answers: the global values in memory and the local storage
// record "pubEU", whose key "level" holds the values and
// "defaultSettingsData" the document a stored-consent start runs.
#include <functional>
#include <optional>
#include <string>

#include "privacy/GlobalValues.h"
#include "runtime/storage/LocalStore.h"

namespace ovrilla {

class ConsentStore {
 public:
  static constexpr const char* RECORD = "pubEU";
  static constexpr const char* KEY_LEVEL = "level";
  static constexpr const char* KEY_DEFAULT_SETTINGS = "defaultSettingsData";

  // store: where "pubEU" lives, asked on every use.
  explicit ConsentStore(std::function<rt::LocalStore&()> store) : store_(std::move(store)) {}

  GlobalValues& values() { return values_; }
  const GlobalValues& values() const { return values_; }
  // "name=value, ..." of every value, for traces.
  std::string describe() const;

  // Writes the values to "pubEU"; false (logged, the values stay in memory)
  // when the store cannot be written.
  bool save();
  // The stored values, when there are any and they are a map.
  void load();
  std::optional<std::string> document() const;
  void storeDocument(const std::string& document);

 private:
  std::function<rt::LocalStore&()> store_;
  GlobalValues values_;
};

}  // namespace ovrilla
