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
// At init, with stored agreement (int_agree reads 1) the stored document's
// header and start commands run and no form is shown. Otherwise the
// definitions document is fetched from the consent endpoint and run by the
// popup controller; when it fails, or takes more than 150 ticks, the built-in
// fallback closes the forms at once and, as int_agree stays none, the forms
// are due again next start.
//
// It is a thin front over the parts in policy/, keeping the names the
// consent scripts, documents and the boot gate use: the consent store (the
// global values and the local storage record "pubEU", keys "level" and
// "defaultSettingsData"), the definitions fetch with its wait and fallback,
// the privacy-text fetch and cache ("privacypolicy.ptx", retried while
// missing) for the privacy panel, the EU cookie bar that EUzone shows, and
// the report to the consent endpoint. As the popup controller's consent host
// it hands them the controller's calls. Its ticks (the definitions wait, the
// privacy-text retries) come from the popup controller's enter-frame, so
// they count from init on, once the controller sits on the stage.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "privacy/GlobalValues.h"
#include "privacy/PlatformPrivacy.h"
#include "privacy/PrivacyBottomBar.h"
#include "privacy/PrivacyPanel.h"
#include "privacy/policy/ConsentReport.h"
#include "privacy/policy/ConsentStore.h"
#include "privacy/policy/CookieBar.h"
#include "privacy/policy/DefinitionsFetch.h"
#include "privacy/policy/PrivacyTextFetch.h"
#include "privacy/script/ConsentHost.h"
#include "privacy/script/CtrlEU.h"
#include "runtime/core/Value.h"
#include "runtime/display/Container.h"
#include "runtime/net/WebClient.h"
#include "runtime/storage/LocalStore.h"

namespace ovrilla {

class PrivacyPolicy : public ConsentHost {
 public:
  static constexpr const char* RECORD = ConsentStore::RECORD;
  static constexpr const char* KEY_LEVEL = ConsentStore::KEY_LEVEL;
  static constexpr const char* KEY_DEFAULT_SETTINGS = ConsentStore::KEY_DEFAULT_SETTINGS;
  static constexpr const char* REPORT_PATH = ConsentReport::REPORT_PATH;
  static constexpr const char* PRIVACY_PATH = PrivacyTextFetch::PRIVACY_PATH;
  static constexpr const char* COOKIE_PATH = CookieBar::COOKIE_PATH;
  static constexpr const char* DIRECTORY = "privacyPolicyVarnobe";
  static constexpr const char* POLICY_FILE = "privacypolicy.ptx";
  static constexpr const char* AGREE_FILE = "agree.ptx";
  // Larger answers are refused (logged; the cached text or the built-in
  // document stays): laying out and running them would hold the game.
  static constexpr size_t MAX_PRIVACY_BYTES = PrivacyTextFetch::MAX_PRIVACY_BYTES;
  static constexpr size_t MAX_DOCUMENT_BYTES = DefinitionsFetch::MAX_DOCUMENT_BYTES;
  static constexpr int POPUP_REQUST_DELAY = DefinitionsFetch::WAIT_TICKS;  // ticks
  static constexpr int CALL_TRY_EVERY_SEC = PrivacyTextFetch::RETRY_TICKS;  // ticks
  static constexpr int CALL_TRY_MAX = PrivacyTextFetch::RETRY_MAX;
  static constexpr int CALL_FPS = 30;
  static constexpr int MIN_TEXT_LEN = PrivacyPanel::MIN_TEXT_LEN;
  static constexpr const char* TXT_PLEASE_CONNECT = PrivacyPanel::TXT_PLEASE_CONNECT;
  static constexpr const char* LINK_COLOR = PrivacyPanel::LINK_COLOR;
  static constexpr int DEFAULT_BAR_HEIGHT = CookieBar::DEFAULT_BAR_HEIGHT;

  // Run when the definitions cannot be had: hides the consent button, sets
  // the defaults and closes the forms at once.
  static constexpr const char* FALLBACK_DOCUMENT = DefinitionsFetch::FALLBACK_DOCUMENT;
  // The document of a stored-consent start until one has been stored.
  static constexpr const char* INITIAL_DEFAULT_SETTINGS = INITIAL_SETTINGS_DATA;

  // The one instance, made on first use (which builds the privacy panel and
  // starts fetching the privacy text).
  static PrivacyPolicy& INS();
  // Drops the instance (tests; a restart of the game inside one process).
  static void reset();

  PrivacyPolicy();
  ~PrivacyPolicy() override;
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
  // At 1 EUzone shows the bar also outside the zone and after agreement.
  int DEBUG = 0;
  // At 1 the stored values and document are not loaded, so the forms ask again.
  int DEBUG_POPUP_ALWAYS_ASK_AGE = 0;
  // At 1 every new popup and every save logs the global values.
  int DEBUG_TRACE_ALLPARM_EVERYFORM = 0;
  // When set, replaces the definitions document the server sends.
  std::optional<std::string> DEBUG_POPUPS_DATA;
  // Where "pubEU" lives; null means the application's shared store.
  rt::LocalStore* store = nullptr;
  // Makes the popup elements; null: the built-in factory (makeElementFactory).
  std::shared_ptr<ElementFactory> elementFactory;

  // parent: the stage's top container; width, height: the stage's design size.
  void init(std::shared_ptr<rt::Container> parent, int width, int height);
  bool initialized() const { return ctrl_ != nullptr; }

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
  // every value but int_from_menu (names and values URL-encoded), without
  // the final character.
  std::string reportAddress() const;
  // The address of the definitions request.
  std::string definitionsAddress() const;

  // The controller's settings-menu buttons; null before init.
  rt::DisplayObjectPtr btnMainPrivacy() const;
  rt::DisplayObjectPtr btnMainConsent() const;
  // The consent button's horizontal scale (0: hidden).
  double consentButtonScale() const;

  // The privacy panel on top of the stage that holds container, and away.
  void show(rt::DisplayObject& container);
  void hide();
  // The EU-zone check; the cookie bar shows on root's stage when the
  // publisher says the user is in the zone and Okay was never pressed.
  void EUzone(std::shared_ptr<rt::DisplayObject> root, int barHeight = 0);
  void hideBar() { cookies_.hide(); }
  void saveAgree() { cookies_.saveAgree(); }
  void disposeScrolling() { panel_.disposeScrolling(); }
  // Stops the privacy-text retries for good.
  void disposeLoading() { privacyText_.stop(); }

  // The document a stored-consent start runs.
  std::string defaultSettingsData() const;
  double aspectStageWH() const { return ctrl_ ? ctrl_->aspectStageWH : 1280.0 / 768.0; }
  std::shared_ptr<rt::Container> parent() const { return parent_.lock(); }
  CtrlEU* controller() const { return ctrl_.get(); }
  PrivacyPanel& panel() { return panel_; }
  PrivacyBottomBar& bar() { return cookies_.bar(); }
  const PlatformPrivacy& platform() const { return platform_; }
  bool definitionsPresent() const { return definitions_ && definitions_->present(); }
  bool waiting() const { return definitions_ && definitions_->waiting(); }
  int privacyRetries() const { return privacyText_.retries(); }
  // Files of the privacy library in the private folder.
  static std::string policyFile();
  static std::string agreeFile();

  // The factory of the game's popup elements (PubElementFactory).
  static std::shared_ptr<ElementFactory> makeElementFactory();

  // ConsentHost: the global values and "pubEU" for the controller.
  bool hasValue(const std::string& name) const override;
  rt::Value getValue(const std::string& name) const override;
  void setValue(const std::string& name, const rt::Value& v) override;
  void setValueRaw(const std::string& name, const rt::Value& v) override;
  std::string describeValues() const override;
  void saveValues() override;
  void loadStoredValues() override;
  std::optional<std::string> storedDocument() const override;
  void storeDocument(const std::string& document) override;
  void reportValues(bool check) override { makeCallbackToServer(check); }
  void showPrivacy(rt::Container& over) override { show(over); }
  void formsClosed() override;
  double popupScale() const override { return popupSize; }

 private:
  rt::LocalStore& localStore() const;
  void startWithStoredConsent();

  ConsentStore store_{[this]() -> rt::LocalStore& { return localStore(); }};
  ConsentReport report_{store_};
  std::shared_ptr<ElementFactory> factory_;
  std::shared_ptr<CtrlEU> ctrl_;
  std::unique_ptr<DefinitionsFetch> definitions_;  // made with the controller, gone before it
  std::weak_ptr<rt::Container> parent_;
  PlatformPrivacy platform_;
  PrivacyPanel panel_;
  PrivacyTextFetch privacyText_{panel_, [] { return policyFile(); }};
  CookieBar cookies_{{&show_EUbar, &DEBUG, [] { return agreeFile(); },
                      [this](rt::DisplayObject& over) { show(over); }}};
  rt::Listener retryListener_;
};

}  // namespace ovrilla
