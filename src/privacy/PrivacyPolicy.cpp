/*
 * Joins the popup controller, the consent store and the fetching and reporting parts behind one
 * shared instance. init builds the controller, hangs it on the parent and then either runs the
 * stored document or starts the definitions fetch. The controller calls back through the host
 * methods, which read and write the store, and formsClosed passes the end of the forms on to the
 * fetch and then to the game. Controller access is guarded by a null check, so calls made before
 * init give defaults or do nothing.
 */
#include "privacy/PrivacyPolicy.h"

#include "privacy/ConsentConversions.h"
#include "privacy/elements/PubElementFactory.h"
#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/files/Files.h"

namespace ovrilla {

namespace {

// Built on the first call and held by pointer, so reset can empty it and the next INS makes a new
// instance. References taken from INS before a reset dangle afterwards.
std::unique_ptr<PrivacyPolicy>& slot() {
  static std::unique_ptr<PrivacyPolicy> instance;
  return instance;
}

void say(const std::string& line) { rt::log("[PrivacyPolicy] " + line); }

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

PrivacyPolicy::PrivacyPolicy() = default;

// The fetch holds a reference to the controller, so it goes first. The parent may keep the
// controller alive through its own shared pointer, so the listener, which captures this, must be
// removed as well.
PrivacyPolicy::~PrivacyPolicy() {
  definitions_.reset();
  if (ctrl_) {
    if (retryListener_) ctrl_->removeEventListener(rt::events::ENTER_FRAME, retryListener_);
    ctrl_->removeFromParent();
  }
}

// Looks at the option on each call, so a store set after construction but before init is still
// used.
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
  // A height of 1536 gives scale 2; zero or less gives 1. The controller's origin goes to the
  // middle of the stage: 1280 by 768 puts it at 640, 384.
  double s = height > 0 ? height / 768.0 : 1;
  ctrl_->setScaleX(s);
  ctrl_->setScaleY(s);
  ctrl_->setPosition(width / 2.0, height / 2.0);
  ctrl_->aspectStageWH = height > 0 ? double(width) / double(height) : 1280.0 / 768.0;
  retryListener_ = ctrl_->on(rt::events::ENTER_FRAME, [this](rt::Event&) { privacyText_.tick(); });
  definitions_ = std::make_unique<DefinitionsFetch>(*ctrl_, store_, report_, platform_);

  if (consent::toInt(store_.values().getVal("int_agree")) == 1)
    startWithStoredConsent();
  else
    definitions_->start(DEBUG_POPUPS_DATA, severStringLoaded);
}

void PrivacyPolicy::startWithStoredConsent() {
  // The document runs first because it may change the button; the stored value set afterwards
  // wins.
  ctrl_->parse(ctrl_->defaultSettingsData);
  // The consent button keeps the scale the forms gave it (0: hidden).
  ctrl_->btnMainConsent->setScaleX(consent::toInt(store_.values().getVal("int_btn_consent")));
}

std::string PrivacyPolicy::definitionsAddress() const { return DefinitionsFetch::address(platform_); }

// The callback runs last, after the fetch has been told that the forms are closed.
void PrivacyPolicy::formsClosed() {
  if (definitions_) definitions_->formsClosed();
  if (allFormsClosedFun) allFormsClosedFun();
}

// ---- global values and "pubEU" --------------------------------------------

rt::Value PrivacyPolicy::getGlobalValue(const std::string& name) const {
  return ctrl_ ? ctrl_->getVal(name) : rt::Value();
}

void PrivacyPolicy::setGlobalValue(const std::string& name, const rt::Value& value) {
  if (ctrl_) ctrl_->setVal(name, value);
}

// These go straight to the store and so work without a controller, unlike the two global-value
// calls above.
bool PrivacyPolicy::hasValue(const std::string& name) const { return store_.values().has(name); }
rt::Value PrivacyPolicy::getValue(const std::string& name) const { return store_.values().getVal(name); }
void PrivacyPolicy::setValue(const std::string& name, const rt::Value& v) { store_.values().setVal(name, v); }
void PrivacyPolicy::setValueRaw(const std::string& name, const rt::Value& v) { store_.values().setRaw(name, v); }
std::string PrivacyPolicy::describeValues() const { return store_.describe(); }
void PrivacyPolicy::saveValues() { store_.save(); }
void PrivacyPolicy::loadStoredValues() { store_.load(); }
std::optional<std::string> PrivacyPolicy::storedDocument() const { return store_.document(); }
void PrivacyPolicy::storeDocument(const std::string& document) { store_.storeDocument(document); }

std::string PrivacyPolicy::defaultSettingsData() const {
  return ctrl_ ? ctrl_->defaultSettingsData : std::string(INITIAL_DEFAULT_SETTINGS);
}

rt::DisplayObjectPtr PrivacyPolicy::btnMainPrivacy() const { return ctrl_ ? ctrl_->btnMainPrivacy : nullptr; }
rt::DisplayObjectPtr PrivacyPolicy::btnMainConsent() const { return ctrl_ ? ctrl_->btnMainConsent : nullptr; }
double PrivacyPolicy::consentButtonScale() const { return ctrl_ ? ctrl_->btnMainConsent->scaleX() : 0; }

// ---- the report, the privacy panel, the EU zone ------------------------------

std::string PrivacyPolicy::reportAddress() const { return report_.address(ctrl_ != nullptr); }

void PrivacyPolicy::makeCallbackToServer(bool check) {
  if (ctrl_) report_.send(check);
}

void PrivacyPolicy::show(rt::DisplayObject& container) { panel_.show(container); }

void PrivacyPolicy::hide() { panel_.hide(); }

void PrivacyPolicy::EUzone(std::shared_ptr<rt::DisplayObject> root, int barHeight) {
  // root is copied here before the next line moves it away; in the other order the watch could get
  // an empty pointer.
  privacyText_.watch(root);
  cookies_.check(std::move(root), barHeight);
}

}  // namespace ovrilla
