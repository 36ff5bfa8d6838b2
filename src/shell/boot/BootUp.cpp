/*
 * Moves the gate one way through its phases: the identifier event records what AdId knows and arms
 * a frame listener, the next frame starts the consent library, and a close of the forms ends in
 * formsClosed. One shared pointer in slot() holds the gate, and init, instance and reset work
 * through it. The listeners and library callbacks hold a bare this, so the gate must outlive them
 * or unhook them, as reset does for the identifier listener.
 */
#include "shell/boot/BootUp.h"

#include <stdexcept>

#include "privacy/ConsentConversions.h"
#include "privacy/PrivacyPolicy.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"

namespace ovrilla {

namespace {

constexpr const char* kLog = "[BootUp] ";

std::shared_ptr<BootUp>& slot() {
  static std::shared_ptr<BootUp> instance;
  return instance;
}

}  // namespace

BootUp::BootUp(const Token* token, Setup setup) : setup_(std::move(setup)) {
  if (!token) throw std::logic_error("Instantiate with init() first");
  name = "bootUp";
}

// A later call's setup is dropped, as the existing gate is returned unchanged.
std::shared_ptr<BootUp> BootUp::init(Setup setup) {
  if (slot()) return slot();
  Token token;
  // The slot is filled before start(), because start() may already bring the identifier event,
  // whose listeners can then call instance().
  slot() = std::make_shared<BootUp>(&token, std::move(setup));
  slot()->start();
  return slot();
}

BootUp& BootUp::instance() {
  if (!slot()) throw std::logic_error("Call init method first");
  return *slot();
}

bool BootUp::exists() { return slot() != nullptr; }

void BootUp::reset() {
  if (auto gate = slot()) {
    if (gate->onIdentifier_) AdId::removeEventListener(AdId::IDFA_RECEIVED, gate->onIdentifier_);
    gate->removeFromParent();
    gate->removeAllListeners();
  }
  slot().reset();
  AdId::reset();
  PrivacyPolicy::reset();
}

void BootUp::start() {
  // Subscribe first: an unsupported service answers from within AdId::init.
  onIdentifier_ = rt::listen([this](rt::Event&) { identifierReceived(); });
  AdId::addEventListener(AdId::IDFA_RECEIVED, onIdentifier_);
  AdId::init(setup_.advertisingId, setup_.identifierWaitMs);
}

void BootUp::identifierReceived() {
  // A repeated event finds the phase moved on and changes nothing, so the frame listener is added
  // once.
  if (phase_ != Phase::WaitingForId) return;
  const AdId& adId = AdId::instance();
  advertiserId_ = adId.id();
  trackingLimited_ = adId.trackingEnabled();
  phase_ = Phase::WaitingForFrame;
  // The consent start waits for the gate's next enter-frame, which it only
  // gets once it is on the stage.
  onFrame_ = rt::listen([this](rt::Event&) {
    removeEventListener(rt::events::ENTER_FRAME, onFrame_);
    if (phase_ == Phase::WaitingForFrame) startConsent();
  });
  addEventListener(rt::events::ENTER_FRAME, onFrame_);
}

std::shared_ptr<rt::DisplayObject> BootUp::rootObject() const {
  if (auto r = setup_.root.lock()) return r;
  if (auto* p = parent()) return p->self();
  return nullptr;
}

// Null when there is no root, when it is no container or when the lookup finds no such child;
// callers then skip the bar.
std::shared_ptr<rt::DisplayObject> BootUp::barContent() const {
  auto root = rootObject();
  auto* c = root ? root->asContainer() : nullptr;
  return c ? c->getChildByName("bar_content") : nullptr;
}

void BootUp::startConsent() {
  phase_ = Phase::ConsentStarted;
  auto& pp = PrivacyPolicy::INS();
  // Both callbacks are set before pp.init, so one that fires during init is not missed.
  pp.severStringLoaded = [this] {
    if (auto bar = barContent()) bar->setVisible(false);
  };
  pp.allFormsClosedFun = [this] { formsClosed(); };
  pp.btnConfigMagnetCorner = true;
  pp.popupSize = 1.19;
  pp.btnConfigSize = 0.75;
  pp.btnConfigBorder = -12;
  auto root = std::dynamic_pointer_cast<rt::Container>(rootObject());
  if (!root) rt::log(std::string(kLog) + "no root to lay the consent forms on");
  pp.init(root, setup_.stageWidth, setup_.stageHeight);
  pp.show_EUbar = false;
  // Consent given in an earlier run: no form to wait for.
  if (!pp.getGlobalValue("int_agree").isNone()) formsClosed();
}

void BootUp::formsClosed() {
  auto& pp = PrivacyPolicy::INS();
  // Only the first close brings back the bar hidden by severStringLoaded; later closes leave it
  // alone.
  if (firstClose_) {
    if (auto bar = barContent()) {
      bar->setVisible(true);
      if (auto* clip = dynamic_cast<rt::MovieClip*>(bar.get())) clip->gotoAndStop(1);
    }
    firstClose_ = false;
  }
  // The device's limit wins over the stored answer: with trackingLimited_ true a stored 1 is
  // overwritten by 0 before it is read, so isIBA_ ends false. An unset value gives false too. This
  // precedes the event, so its listeners read the new isIBA().
  if (trackingLimited_) pp.setGlobalValue("int_iba", 0);
  rt::Value iba = pp.getGlobalValue("int_iba");
  isIBA_ = !iba.isNone() && consent::toInt(iba) == 1;
  pp.makeCallbackToServer();
  dispatchEvent(CONSENT_ACQUIRE);
  isInit_ = true;
  rt::log(std::string(kLog) + "consent settled:" + valuesLine());
}

std::string BootUp::valuesLine() const {
  std::string line;
  auto& pp = PrivacyPolicy::INS();
  for (const char* name : LOGGED_VALUES) line += std::string(" ") + name + "=" + consent::toText(pp.getGlobalValue(name));
  return line;
}

bool BootUp::isCoppa() const {
  rt::Value v = PrivacyPolicy::INS().getGlobalValue("int_coppa");
  return !v.isNone() && consent::toInt(v) != 0;
}

bool BootUp::isCoppaEU() const {
  rt::Value v = PrivacyPolicy::INS().getGlobalValue("int_coppa_eu");
  return !v.isNone() && consent::toInt(v) != 0;
}

std::string BootUp::getContentRating() const {
  rt::Value v = PrivacyPolicy::INS().getGlobalValue("str_content_rating");
  return v.isNone() ? std::string() : consent::toText(v);
}

rt::Value BootUp::getProperty(const std::string& key) const {
  if (key == "isInit") return isInit_;
  if (key == "isIBA") return isIBA_;
  if (key == "advertiserId") return advertiserId_ ? rt::Value(*advertiserId_) : rt::Value();
  return rt::Container::getProperty(key);
}

}  // namespace ovrilla
