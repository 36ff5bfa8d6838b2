#include "privacy/PrivacyPolicy.h"

#include "privacy/ConsentConversions.h"
#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/net/Url.h"
#include "runtime/net/WebClient.h"

namespace ovrilla {

namespace {

std::unique_ptr<PrivacyPolicy>& slot() {
  static std::unique_ptr<PrivacyPolicy> instance;
  return instance;
}

constexpr const char* kLog = "[PrivacyPolicy] ";

}  // namespace

PrivacyPolicy& PrivacyPolicy::INS() {
  auto& s = slot();
  if (!s) s = std::make_unique<PrivacyPolicy>();
  return *s;
}

void PrivacyPolicy::reset() { slot().reset(); }

rt::LocalStore& PrivacyPolicy::localStore() const { return store ? *store : rt::LocalStore::shared(); }

void PrivacyPolicy::init(std::shared_ptr<rt::Container> parent, int width, int height) {
  if (values_) {
    rt::log(std::string(kLog) + "init called again; ignored");
    return;
  }
  // The popup controller will own the values and the view; until then this
  // object keeps them.
  values_ = std::make_unique<GlobalValues>();
  if (DEBUG_POPUP_ALWAYS_ASK_AGE != 1) loadStored();
  parent_ = parent;
  aspectStageWH_ = height > 0 ? double(width) / double(height) : 1280.0 / 768.0;

  if (consent::toInt(values_->getVal("int_agree")) == 1) {
    startWithStoredConsent();
  } else {
    // No definitions request in this version: the start goes the way of a
    // request that found no server.
    applyFallback();
  }
}

void PrivacyPolicy::loadStored() {
  rt::Record record = localStore().get(RECORD);
  auto level = record.find(KEY_LEVEL);
  if (level != record.end()) {
    if (const auto* map = level->second.get<rt::StoredMap>()) values_->fromStored(*map);
    else rt::log(std::string(kLog) + "stored consent values are not a map; starting without them");
  }
  auto doc = record.find(KEY_DEFAULT_SETTINGS);
  if (doc != record.end()) {
    if (const auto* text = doc->second.get<std::string>()) defaultSettingsData_ = *text;
    else rt::log(std::string(kLog) + "stored consent document is not a text; using the built-in one");
  }
}

bool PrivacyPolicy::saveValues() {
  if (!values_) return false;
  auto& s = localStore();
  s.setValue(RECORD, KEY_LEVEL, values_->toStored());
  if (!s.flush(RECORD)) {
    rt::log(std::string(kLog) + "could not save the consent values; they stay in memory");
    return false;
  }
  return true;
}

void PrivacyPolicy::storeDefaultSettings(const std::string& document) {
  defaultSettingsData_ = document;
  auto& s = localStore();
  s.setValue(RECORD, KEY_DEFAULT_SETTINGS, document);
  if (!s.flush(RECORD)) rt::log(std::string(kLog) + "could not save the consent document");
}

void PrivacyPolicy::startWithStoredConsent() {
  // The stored values are in force and no form is shown. The consent button
  // of the settings menu keeps the scale the forms gave it.
  consentButtonScale_ = consent::toInt(values_->getVal("int_btn_consent"));
}

void PrivacyPolicy::applyFallback() {
  if (fallbackApplied_) return;
  fallbackApplied_ = true;
  // A document run while int_agree has no value is the one a later
  // stored-consent start runs.
  if (values_->getVal("int_agree").isNone()) storeDefaultSettings(FALLBACK_DOCUMENT);
  consentButtonScale_ = 0;
  // The start commands of the fallback document, as the command language
  // evaluates their words: numbers are reals, "null" names nothing.
  static const std::pair<const char*, rt::Value> kStart[] = {
      {"int_callback", 0.0},   {"int_iba", 1.0},       {"int_age", rt::Value()},
      {"str_country", rt::Value()}, {"int_agree", rt::Value()}, {"int_coppa", 0.0},
      {"int_coppa_eu", 0.0},   {"int_parental_check", 0.0},
  };
  for (const auto& [name, value] : kStart) values_->setVal(name, value);
  closeForms();
  consentButtonScale_ = consent::toInt(values_->getVal("int_agree"));
}

void PrivacyPolicy::closeForms() {
  if (values_->getVal("int_callback").isNone()) values_->setVal("int_callback", 1);
  saveValues();
  if (allFormsClosedFun) allFormsClosedFun();
}

rt::Value PrivacyPolicy::getGlobalValue(const std::string& name) const {
  return values_ ? values_->getVal(name) : rt::Value();
}

void PrivacyPolicy::setGlobalValue(const std::string& name, const rt::Value& value) {
  if (values_) values_->setVal(name, value);
}

std::string PrivacyPolicy::reportAddress() const {
  std::string url = rt::config::Config::current().publisherBase + REPORT_PATH;
  if (values_) {
    for (const auto& name : values_->names()) {
      if (name == "int_from_menu") continue;
      url += rt::net::urlEncode(name) + "=" + rt::net::urlEncode(consent::toText(values_->getVal(name))) + "&";
    }
  }
  url.pop_back();
  return url;
}

void PrivacyPolicy::makeCallbackToServer(bool check) {
  if (!values_) return;
  if (check && consent::toInt(values_->getVal("int_callback")) != 1) return;
  // A report still under way when this object goes finds it gone.
  std::weak_ptr<int> alive = life_;
  rt::net::WebClient::instance().get(
      reportAddress(),
      [this, alive](const rt::net::Answer&) {
        if (alive.expired()) return;
        values_->setRaw("int_callback", 0);
        if (saveValues()) rt::log(std::string(kLog) + "consent values reported");
      },
      [this, alive](const rt::net::Failure& f) {
        if (alive.expired()) return;
        rt::log(std::string(kLog) + "consent report failed (" + f.reason + "); it is sent again next time");
      });
}

}  // namespace ovrilla
