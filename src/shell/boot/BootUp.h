#pragma once
// The boot gate: holds the game until the advertising identifier and the
// consent answers are known. It asks AdId for the identifier, waits for the
// next enter-frame of its own (so it sits in the display tree), starts the
// consent library on the root, and opens when the consent forms close (or at
// once when consent was given in an earlier run): isInit turns true and
// CONSENT_ACQUIRE is sent, again on every later close of the forms.
//
//   auto gate = BootUp::init({root, 1280, 768, registry.get<AdvertisingIdService>(...)});
//   root->addChild(gate);
//   gate->on(BootUp::CONSENT_ACQUIRE, [](rt::Event&) { startAds(BootUp::instance().isCoppa()); });
#include <memory>
#include <optional>
#include <string>

#include "extensions/advertising/AdvertisingId.h"
#include "runtime/display/Container.h"
#include "shell/boot/AdId.h"

namespace ovrilla {

// What the gate is given by the root that makes it.
struct BootSetup {
  // The root the consent popups are laid on, with its progress bar child
  // "bar_content". Empty: the gate's parent at the time consent starts.
  std::weak_ptr<rt::DisplayObject> root;
  int stageWidth = 1280;
  int stageHeight = 768;
  // The platform's identifier service (null: none on this device).
  std::shared_ptr<rt::ext::AdvertisingIdService> advertisingId;
  double identifierWaitMs = AdId::ANSWER_WAIT_MS;
};

class BootUp : public rt::Container {
 public:
  static constexpr const char* CONSENT_ACQUIRE = "CONSENT_ACQUIRE";
  static constexpr int STAGE_WIDTH = 1280;
  static constexpr int STAGE_HEIGHT = 768;
  // The consent values written to the log each time the forms close.
  static constexpr const char* LOGGED_VALUES[] = {
      "int_iba",      "int_age",           "str_country",  "int_agree",       "int_coppa",
      "int_coppa_eu", "int_parental_check", "int_callback", "int_btn_consent", "str_content_rating"};

  using Setup = BootSetup;

  // Only init can make one; a construction without it fails.
  class Token {
    Token() = default;
    friend class BootUp;
  };

  // Makes the gate when there is none (later calls return the same one).
  static std::shared_ptr<BootUp> init(Setup setup = {});
  // Throws "Call init method first" before init.
  static BootUp& instance();
  static bool exists();
  // Drops the gate, AdId and the consent library (tests).
  static void reset();

  // Throws "Instantiate with init() first" without the token.
  BootUp(const Token* token, Setup setup);

  // True once consent has been settled the first time.
  bool isInit() const { return isInit_; }
  // Whether interest-based advertising is allowed.
  bool isIBA() const { return isIBA_; }
  // None where the identifier service is not supported.
  const std::optional<std::string>& advertiserId() const { return advertiserId_; }
  // The limit-ad-tracking setting reported with the identifier.
  bool trackingLimited() const { return trackingLimited_; }
  bool consentStarted() const { return phase_ == Phase::ConsentStarted; }

  // int_coppa (int_coppa_eu) set and not 0.
  bool isCoppa() const;
  bool isCoppaEU() const;
  // str_content_rating, or "" when unset.
  std::string getContentRating() const;

  rt::Value getProperty(const std::string& name) const override;

 private:
  enum class Phase { WaitingForId, WaitingForFrame, ConsentStarted };
  void start();
  void identifierReceived();
  void startConsent();
  void formsClosed();
  std::shared_ptr<rt::DisplayObject> rootObject() const;
  std::shared_ptr<rt::DisplayObject> barContent() const;
  std::string valuesLine() const;

  Setup setup_;
  Phase phase_ = Phase::WaitingForId;
  bool isInit_ = false;
  bool isIBA_ = true;
  std::optional<std::string> advertiserId_;
  bool trackingLimited_ = false;
  bool firstClose_ = true;
  rt::Listener onIdentifier_;
  rt::Listener onFrame_;
};

}  // namespace ovrilla
