#pragma once
// A consent host that keeps everything in memory: the global values with
// their typing rules, a stand-in for the "pubEU" record, and a record of the
// actions asked for. Used by tests and the fuzzer, and where no storage is
// wanted.
#include <map>
#include <optional>
#include <string>

#include "privacy/script/ConsentHost.h"

namespace ovrilla {

class MemoryConsentHost : public ConsentHost {
 public:
  std::map<std::string, rt::Value> values;
  // The "pubEU" record: `level` and `defaultSettingsData`.
  std::optional<std::map<std::string, rt::Value>> storedLevel;
  std::optional<std::string> storedDefaultSettings;
  double popupFactor = 1;
  int saves = 0;
  int reports = 0;
  int privacyShown = 0;
  int closed = 0;

  bool hasValue(const std::string& name) const override;
  rt::Value getValue(const std::string& name) const override;
  void setValue(const std::string& name, const rt::Value& v) override;
  void setValueRaw(const std::string& name, const rt::Value& v) override;
  std::string describeValues() const override;
  void saveValues() override;
  void loadStoredValues() override;
  std::optional<std::string> storedDocument() const override { return storedDefaultSettings; }
  void storeDocument(const std::string& document) override { storedDefaultSettings = document; }
  void reportValues(bool) override { ++reports; }
  void showPrivacy(rt::Container&) override { ++privacyShown; }
  void formsClosed() override { ++closed; }
  double popupScale() const override { return popupFactor; }
};

}  // namespace ovrilla
