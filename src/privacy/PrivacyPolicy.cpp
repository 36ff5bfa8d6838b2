#include "privacy/PrivacyPolicy.h"

#include "privacy/ConsentConversions.h"
#include "privacy/elements/PubElementFactory.h"
#include "runtime/config/Config.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/files/Files.h"
#include "runtime/json/Json.h"
#include "runtime/net/Url.h"

namespace ovrilla {

namespace {

std::unique_ptr<PrivacyPolicy>& slot() {
  static std::unique_ptr<PrivacyPolicy> instance;
  return instance;
}

constexpr const char* kLog = "[PrivacyPolicy] ";

void say(const std::string& line) { rt::log(std::string(kLog) + line); }

std::string base() { return rt::config::Config::current().publisherBase; }

int frameOf(const rt::DisplayObject* o) {
  auto* clip = dynamic_cast<const rt::MovieClip*>(o);
  return clip ? clip->currentFrame() : 0;
}

}  // namespace

// The one line to change when the popup element classes come in.
std::shared_ptr<ElementFactory> PrivacyPolicy::makeElementFactory() {
  return std::make_shared<PubElementFactory>();
}

PrivacyPolicy& PrivacyPolicy::INS() {
  auto& s = slot();
  if (!s) s = std::make_unique<PrivacyPolicy>();
  return *s;
}

void PrivacyPolicy::reset() { slot().reset(); }

std::string PrivacyPolicy::policyFile() {
  return rt::files::join(rt::files::join(rt::files::privateFolder(), DIRECTORY), POLICY_FILE);
}

std::string PrivacyPolicy::agreeFile() {
  return rt::files::join(rt::files::join(rt::files::privateFolder(), DIRECTORY), AGREE_FILE);
}

PrivacyPolicy::PrivacyPolicy() {
  bar_.onLearnMore = [this] {
    if (auto root = euRoot_.lock()) show(*root);
  };
  bar_.onOkay = [this] {
    saveAgree();
    hideBar();
  };
  // The text shown last time, as it was shown; then the current one.
  panel_.showText(rt::files::readTextRecord(policyFile()), /*clean=*/false);
  fetchPrivacyText();
}

PrivacyPolicy::~PrivacyPolicy() {
  auto& web = rt::net::WebClient::instance();
  if (definitionsRequest_) web.close(definitionsRequest_);
  if (privacyRequest_) web.close(privacyRequest_);
  if (ctrl_) {
    if (waitListener_) ctrl_->removeEventListener(rt::events::ENTER_FRAME, waitListener_);
    if (retryListener_) ctrl_->removeEventListener(rt::events::ENTER_FRAME, retryListener_);
    ctrl_->removeFromParent();
  }
  bar_.hide();
}

rt::LocalStore& PrivacyPolicy::localStore() const { return store ? *store : rt::LocalStore::shared(); }

// ---- start -----------------------------------------------------------------

void PrivacyPolicy::init(std::shared_ptr<rt::Container> parent, int width, int height) {
  if (ctrl_) {
    say("init called again; ignored");
    return;
  }
  factory_ = elementFactory ? elementFactory : makeElementFactory();
  ctrl_ = std::make_shared<CtrlEU>(*this, *factory_, DEBUG_POPUP_ALWAYS_ASK_AGE != 1);
  ctrl_->traceValues = DEBUG_TRACE_ALLPARM_EVERYFORM == 1;
  parent_ = parent;
  if (parent) parent->addChild(ctrl_);
  double s = height > 0 ? height / 768.0 : 1;
  ctrl_->setScaleX(s);
  ctrl_->setScaleY(s);
  ctrl_->setPosition(width / 2.0, height / 2.0);
  ctrl_->aspectStageWH = height > 0 ? double(width) / double(height) : 1280.0 / 768.0;
  retryListener_ = ctrl_->on(rt::events::ENTER_FRAME, [this](rt::Event&) { retryTick(); });

  if (consent::toInt(values_.getVal("int_agree")) == 1) {
    startWithStoredConsent();
  } else {
    fetchDefinitions();
    waitListener_ = ctrl_->on(rt::events::ENTER_FRAME, [this](rt::Event&) { waitTick(); });
  }
}

void PrivacyPolicy::startWithStoredConsent() {
  ctrl_->parse(ctrl_->defaultSettingsData);
  // The consent button keeps the scale the forms gave it (0: hidden).
  ctrl_->btnMainConsent->setScaleX(consent::toInt(values_.getVal("int_btn_consent")));
}

std::string PrivacyPolicy::definitionsAddress() const {
  return base() + "/consent.php?&application_id=" + rt::net::urlEncode(platform_.applicationID) +
         "&os=" + rt::net::urlEncode(platform_.platformOS);
}

void PrivacyPolicy::fetchDefinitions() {
  std::weak_ptr<int> alive = life_;
  rt::net::RequestOptions options;
  options.maxAnswerBytes = MAX_DOCUMENT_BYTES;
  definitionsRequest_ = rt::net::WebClient::instance().get(
      definitionsAddress(),
      [this, alive](const rt::net::Answer& a) {
        if (!alive.expired()) definitionsArrived(a.body);
      },
      [this, alive](const rt::net::Failure& f) {
        if (!alive.expired()) definitionsFailed(f.reason);
      },
      options);
}

void PrivacyPolicy::definitionsArrived(const std::string& body) {
  definitionsRequest_ = 0;
  if (definitionsPresent_) {
    say("consent definitions arrived after the fallback ran; ignored");
    return;
  }
  definitionsPresent_ = true;
  endWait();
  if (severStringLoaded) rt::guard("severStringLoaded", severStringLoaded);
  const std::string& document = DEBUG_POPUPS_DATA ? *DEBUG_POPUPS_DATA : body;
  closedDuringParse_ = false;
  ctrl_->parse(document);
  // A document that neither shows a popup nor closes the forms would hold
  // the game at the boot gate for good: the start goes on with the fallback.
  if (!closedDuringParse_ && !ctrl_->ticking() && values_.getVal("int_agree").isNone()) {
    say("consent definitions show no popup and do not close the forms; using the built-in defaults");
    applyFallback();
  }
}

void PrivacyPolicy::definitionsFailed(const std::string& reason) {
  definitionsRequest_ = 0;
  say("consent definitions request failed (" + reason + "); using the built-in defaults");
  applyFallback();
  endWait();
  if (values_.getVal("int_agree").isNone()) makeCallbackToServer(false);
}

void PrivacyPolicy::waitTick() {
  if (definitionsPresent_) {
    endWait();
    return;
  }
  if (++waitCount_ <= POPUP_REQUST_DELAY) return;
  say("no consent definitions within " + std::to_string(POPUP_REQUST_DELAY) + " ticks; using the built-in defaults");
  if (definitionsRequest_) rt::net::WebClient::instance().close(definitionsRequest_);
  definitionsRequest_ = 0;
  applyFallback();
  endWait();
}

void PrivacyPolicy::endWait() {
  if (waitListener_ && ctrl_) ctrl_->removeEventListener(rt::events::ENTER_FRAME, waitListener_);
  waitListener_.reset();
}

void PrivacyPolicy::applyFallback() {
  if (fallbackApplied_) return;
  fallbackApplied_ = true;
  definitionsPresent_ = true;
  ctrl_->parse(FALLBACK_DOCUMENT);
  ctrl_->btnMainConsent->setScaleX(consent::toInt(values_.getVal("int_agree")));
}

void PrivacyPolicy::formsClosed() {
  closedDuringParse_ = true;
  if (allFormsClosedFun) allFormsClosedFun();
}

// ---- global values and "pubEU" --------------------------------------------

rt::Value PrivacyPolicy::getGlobalValue(const std::string& name) const {
  return ctrl_ ? ctrl_->getVal(name) : rt::Value();
}

void PrivacyPolicy::setGlobalValue(const std::string& name, const rt::Value& value) {
  if (ctrl_) ctrl_->setVal(name, value);
}

bool PrivacyPolicy::hasValue(const std::string& name) const { return values_.has(name); }
rt::Value PrivacyPolicy::getValue(const std::string& name) const { return values_.getVal(name); }
void PrivacyPolicy::setValue(const std::string& name, const rt::Value& v) { values_.setVal(name, v); }
void PrivacyPolicy::setValueRaw(const std::string& name, const rt::Value& v) { values_.setRaw(name, v); }

std::string PrivacyPolicy::describeValues() const {
  std::string out;
  for (const auto& name : values_.names()) {
    if (!out.empty()) out += ", ";
    out += name + "=" + consent::toText(values_.getVal(name));
  }
  return out;
}

void PrivacyPolicy::saveValues() { writeValues(); }

bool PrivacyPolicy::writeValues() {
  auto& s = localStore();
  s.setValue(RECORD, KEY_LEVEL, values_.toStored());
  if (!s.flush(RECORD)) {
    say("could not save the consent values; they stay in memory");
    return false;
  }
  return true;
}

void PrivacyPolicy::loadStoredValues() {
  rt::Record record = localStore().get(RECORD);
  auto level = record.find(KEY_LEVEL);
  if (level == record.end()) return;
  if (const auto* map = level->second.get<rt::StoredMap>()) values_.fromStored(*map);
  else say("stored consent values are not a map; starting without them");
}

std::optional<std::string> PrivacyPolicy::storedDocument() const {
  rt::Record record = localStore().get(RECORD);
  auto doc = record.find(KEY_DEFAULT_SETTINGS);
  if (doc == record.end()) return std::nullopt;
  if (const auto* text = doc->second.get<std::string>()) return *text;
  say("stored consent document is not a text; using the built-in one");
  return std::nullopt;
}

void PrivacyPolicy::storeDocument(const std::string& document) {
  auto& s = localStore();
  s.setValue(RECORD, KEY_DEFAULT_SETTINGS, document);
  if (!s.flush(RECORD)) say("could not save the consent document");
}

std::string PrivacyPolicy::defaultSettingsData() const {
  return ctrl_ ? ctrl_->defaultSettingsData : std::string(INITIAL_DEFAULT_SETTINGS);
}

rt::DisplayObjectPtr PrivacyPolicy::btnMainPrivacy() const { return ctrl_ ? ctrl_->btnMainPrivacy : nullptr; }
rt::DisplayObjectPtr PrivacyPolicy::btnMainConsent() const { return ctrl_ ? ctrl_->btnMainConsent : nullptr; }
double PrivacyPolicy::consentButtonScale() const { return ctrl_ ? ctrl_->btnMainConsent->scaleX() : 0; }

// ---- the report -------------------------------------------------------------

std::string PrivacyPolicy::reportAddress() const {
  std::string url = base() + REPORT_PATH;
  if (ctrl_) {
    for (const auto& name : values_.names()) {
      if (name == "int_from_menu") continue;
      url += rt::net::urlEncode(name) + "=" + rt::net::urlEncode(consent::toText(values_.getVal(name))) + "&";
    }
  }
  url.pop_back();
  return url;
}

void PrivacyPolicy::makeCallbackToServer(bool check) {
  if (!ctrl_) return;
  if (check && consent::toInt(values_.getVal("int_callback")) != 1) return;
  std::weak_ptr<int> alive = life_;
  rt::net::WebClient::instance().get(
      reportAddress(),
      [this, alive](const rt::net::Answer&) {
        if (alive.expired()) return;
        values_.setRaw("int_callback", 0);
        if (writeValues()) say("consent values reported");
      },
      [alive](const rt::net::Failure& f) {
        if (alive.expired()) return;
        say("consent report failed (" + f.reason + "); it is sent again next time");
      });
}

// ---- the privacy text -------------------------------------------------------

void PrivacyPolicy::fetchPrivacyText() {
  std::weak_ptr<int> alive = life_;
  rt::net::RequestOptions options;
  options.maxAnswerBytes = MAX_PRIVACY_BYTES;
  privacyRequest_ = rt::net::WebClient::instance().get(
      base() + PRIVACY_PATH,
      [this, alive](const rt::net::Answer& a) {
        if (alive.expired()) return;
        privacyRequest_ = 0;
        retriesStopped_ = true;
        if (!panel_.showText(a.body, /*clean=*/true, policyFile()))
          say("privacy text too short (" + std::to_string(utf8Length(a.body)) + " characters); not shown");
      },
      [this, alive](const rt::net::Failure& f) {
        if (alive.expired()) return;
        privacyRequest_ = 0;
        say("privacy text request failed: " + f.reason);
      },
      options);
}

void PrivacyPolicy::retryTick() {
  if (retriesStopped_) return;
  if (holderRecorded_) {
    auto holder = holder_.lock();
    if (!holder || frameOf(holder.get()) != holderFrame_) {
      retriesStopped_ = true;
      return;
    }
  }
  if (!panel_.showsNotice() || retries_ >= CALL_TRY_MAX) return;
  if (--retryDelay_ > 0) return;
  retryDelay_ = CALL_TRY_EVERY_SEC;
  ++retries_;
  if (privacyRequest_) rt::net::WebClient::instance().close(privacyRequest_);
  fetchPrivacyText();
}

void PrivacyPolicy::show(rt::DisplayObject& container) { panel_.show(container); }

void PrivacyPolicy::hide() { panel_.hide(); }

// ---- the EU zone ------------------------------------------------------------

void PrivacyPolicy::EUzone(std::shared_ptr<rt::DisplayObject> root, int barHeight) {
  euRoot_ = root;
  show_EUbar = true;
  if (barHeight != 0) barHeight_ = barHeight;
  holder_ = root;
  holderFrame_ = frameOf(root.get());
  holderRecorded_ = root != nullptr;
  std::weak_ptr<int> alive = life_;
  rt::net::WebClient::instance().get(
      base() + COOKIE_PATH,
      [this, alive](const rt::net::Answer& a) {
        if (!alive.expired()) cookieAnswer(a.body);
      },
      [alive](const rt::net::Failure& f) {
        if (!alive.expired()) say("EU-zone request failed: " + f.reason);
      });
}

void PrivacyPolicy::cookieAnswer(const std::string& body) {
  auto agreed = rt::files::readTextRecord(agreeFile());
  if (agreed && consent::toInt(rt::Value(*agreed)) == 1 && DEBUG == 0) return;
  auto doc = rt::json::parseObject(body, "[PrivacyPolicy]");
  if (!doc) return;  // logged by the reader
  auto text = [&](const char* key) {
    auto it = doc->find(key);
    return it != doc->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto ans = doc->find("ans");
  bool inZone = ans != doc->end() && ((ans->is_boolean() && ans->get<bool>()) ||
                                      (ans->is_number() && ans->get<double>() != 0) ||
                                      (ans->is_string() && ans->get<std::string>() == "true"));
  if (!inZone && DEBUG == 0) return;
  if (!show_EUbar) return;
  auto root = euRoot_.lock();
  if (!root) return;
  bar_.show(*root, barHeight_, text("text_msg"), text("learn_more_msg"), text("learn_more_link"),
            text("okay_button_msg"));
}

void PrivacyPolicy::hideBar() {
  show_EUbar = false;
  bar_.hide();
}

void PrivacyPolicy::saveAgree() {
  if (!rt::files::writeTextRecord(agreeFile(), "1")) say("could not record the cookie agreement");
}

}  // namespace ovrilla
