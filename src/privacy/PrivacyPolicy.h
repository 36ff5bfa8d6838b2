#pragma once
// The entry object of the consent library. The boot gate sets its options and
// callbacks, calls init with the root and the stage's design size, and waits
// for allFormsClosedFun before the game starts.
//
//   auto& pp = PrivacyPolicy::INS();
//   pp.allFormsClosedFun = [] { ... };
//   pp.init(root, 1280, 768);
//   if (!pp.getGlobalValue("int_agree").isNone()) { /* agreed in an earlier run */ }
//
// What this version does at init:
//   - stored agreement (int_agree reads 1): the stored values are in force,
//     no form is shown and nothing is requested; the host goes on at once;
//   - otherwise no definitions can be had, so the built-in fallback runs: its
//     values are set, the forms close at once (values saved, allFormsClosedFun
//     called) and, as int_agree stays none, the forms are due again next start.
// The global values and the last definitions document live in the local
// storage record "pubEU" (keys "level" and "defaultSettingsData").
#include <functional>
#include <memory>
#include <string>

#include "privacy/GlobalValues.h"
#include "runtime/core/Value.h"
#include "runtime/display/Container.h"
#include "runtime/storage/LocalStore.h"

namespace ovrilla {

class PrivacyPolicy {
 public:
  static constexpr const char* RECORD = "pubEU";
  static constexpr const char* KEY_LEVEL = "level";
  static constexpr const char* KEY_DEFAULT_SETTINGS = "defaultSettingsData";
  static constexpr const char* REPORT_PATH = "/consent.php?";
  static constexpr int POPUP_REQUST_DELAY = 150;  // ticks
  static constexpr int CALL_FPS = 30;

  // Run when the definitions cannot be had: hides the consent button, sets
  // the defaults and closes the forms at once.
  static constexpr const char* FALLBACK_DOCUMENT =
      "btnMainConsent.scaleX:'0', onStart:' int_callback=0; int_iba=1; int_age=null; str_country=null; "
      "int_agree=null; int_coppa=0; int_coppa_eu=0; int_parental_check=0; goto=game;'";
  // The document of a stored-consent start until one has been stored.
  static constexpr const char* INITIAL_DEFAULT_SETTINGS =
      "btnMainConsent.scaleX:'0', onStart:' int_callback=0; int_iba=1; int_age=null; str_country=null; "
      "int_agree=null; int_coppa=0; int_parental_check=0; goto=game;'";

  // The one instance, made on first use.
  static PrivacyPolicy& INS();
  // Drops the instance (tests; a restart of the game inside one process).
  static void reset();

  PrivacyPolicy() = default;
  PrivacyPolicy(const PrivacyPolicy&) = delete;
  PrivacyPolicy& operator=(const PrivacyPolicy&) = delete;

  // Options, set by the host before init.
  double popupSize = 1;
  bool show_EUbar = false;
  std::function<void()> severStringLoaded;  // the definitions arrived from the server
  std::function<void()> allFormsClosedFun;  // the forms closed with goto=game
  bool btnConfigMagnetCorner = false;
  double btnConfigSize = 1;
  int btnConfigBorder = 5;
  // At 1 the stored values and document are not loaded, so the forms ask again.
  int DEBUG_POPUP_ALWAYS_ASK_AGE = 0;
  // Where "pubEU" lives; null means the application's shared store.
  rt::LocalStore* store = nullptr;

  // parent: the stage's top container; width, height: the stage's design size.
  void init(std::shared_ptr<rt::Container> parent, int width, int height);
  bool initialized() const { return values_ != nullptr; }

  // None before init, for an unset value, and for a name of no known prefix
  // that holds nothing; an int_ name reads as a whole number.
  rt::Value getGlobalValue(const std::string& name) const;
  // Ignored before init. Not saved until the next save.
  void setGlobalValue(const std::string& name, const rt::Value& value);

  // Reports the global values to the consent endpoint. With check, only when
  // int_callback is 1. Success sets int_callback to 0 and saves the values;
  // failure changes nothing, so the report goes out again next time.
  void makeCallbackToServer(bool check = true);
  // The address a report goes to now: the endpoint, then name=value& for
  // every value but int_from_menu, without the final character.
  std::string reportAddress() const;

  // The consent button's horizontal scale (0: hidden) as the start left it.
  double consentButtonScale() const { return consentButtonScale_; }
  // The document a stored-consent start runs.
  const std::string& defaultSettingsData() const { return defaultSettingsData_; }
  double aspectStageWH() const { return aspectStageWH_; }
  std::shared_ptr<rt::Container> parent() const { return parent_.lock(); }

 private:
  rt::LocalStore& localStore() const;
  void loadStored();
  bool saveValues();
  void storeDefaultSettings(const std::string& document);
  void startWithStoredConsent();
  void applyFallback();
  void closeForms();

  std::unique_ptr<GlobalValues> values_;
  std::string defaultSettingsData_ = INITIAL_DEFAULT_SETTINGS;
  std::weak_ptr<rt::Container> parent_;
  double aspectStageWH_ = 1280.0 / 768.0;
  double consentButtonScale_ = 0;
  bool fallbackApplied_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ovrilla
