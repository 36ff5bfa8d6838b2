/*
 * Builds the overlay clip from the art, then lets application events drive it. A deactivation or
 * the back or menu key puts the clip on the stage and shows one of its two panels; a tap or the no
 * button takes it off again. Coming on and going off the stage run the handlers that show, centre
 * and hide the clip and switch the host's banner, so the panel code does not do it itself. Code
 * that looks up a panel, a button or the host skips its step when there is none.
 */
#include "shell/leave/LeaveUi.h"

#include "localization/LocalizationGAMETITLE.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"


namespace ovrilla {

namespace {

constexpr const char* RESUME_PANEL = "resume_ui";
constexpr const char* LEAVE_PANEL = "leave_ui";
constexpr const char* YES_BUTTON = "leaveui_yes";
constexpr const char* NO_BUTTON = "leaveui_no";

// The promotion strip's box in design points, and its inner container in the
// strip's own design (780 x 300), scaled into the box.
constexpr double STRIP_X = 206, STRIP_Y = 300, STRIP_W = 386, STRIP_H = 148;
constexpr double STRIP_K = 386.0 / 780.0, STRIP_M = 148.0 / 300.0;

// A null parent gives null, so lookups can be chained without a check at each level; a child that
// is no container gives null too.
std::shared_ptr<rt::Container> childContainer(const rt::Container* parent, const char* name) {
  if (!parent) return nullptr;
  return std::dynamic_pointer_cast<rt::Container>(parent->getChildByName(name));
}

}  // namespace

void LeaveUi::registerSymbol() { rt::SymbolFactory::instance().registerClass<LeaveUi>(SYMBOL); }

std::shared_ptr<LeaveUi> LeaveUi::create(rt::Stage& stage, const std::shared_ptr<rt::Object>& host, int width,
                                         int height) {
  registerSymbol();
  auto ui = std::dynamic_pointer_cast<LeaveUi>(rt::SymbolFactory::instance().createClip(SYMBOL));
  if (!ui) {
    // Only when another class took the symbol; the overlay then has no art.
    rt::log(std::string(LOG_PREFIX) + " the symbol " + SYMBOL + " is not a LeaveUi; the overlay has no art");
    ui = std::make_shared<LeaveUi>();
  }
  ui->setUp(stage, host, width, height);
  return ui;
}

LeaveUi::LeaveUi() = default;

// The application object may outlive the overlay, and these handlers hold a bare this, so they
// must go first. The handles are empty when setUp never ran, as for a clip made by the symbol
// factory alone.
LeaveUi::~LeaveUi() {
  auto& app = rt::NativeApp::instance();
  if (onKey_) app.removeEventListener(rt::events::KEY_DOWN, onKey_);
  if (onDeactivate_) app.removeEventListener(rt::events::DEACTIVATE, onDeactivate_);
  if (onExiting_) app.removeEventListener(rt::events::EXITING, onExiting_);
  if (onActivate_) app.removeEventListener(rt::events::ACTIVATE, onActivate_);
}

std::function<void(LeaveUi&, const PromotionStripLayout&)>& LeaveUi::promotionStrip() {
  static std::function<void(LeaveUi&, const PromotionStripLayout&)> strip;
  return strip;
}

// One placer shared by all overlays; replace it before create(), which places the texts once. The
// default takes a shared pointer from the field, so the field must already be owned by one.
LeaveUi::TextPlacer& LeaveUi::textPlacer() {
  static TextPlacer placer = [](rt::TextField& field, std::string_view key, std::string_view caseMode) {
    auto shared = std::static_pointer_cast<rt::TextField>(field.shared_from_this());
    LocalizationGAMETITLE::instance().locText(shared, key, 1, true, caseMode);
  };
  return placer;
}

void LeaveUi::setUp(rt::Stage& stage, const std::shared_ptr<rt::Object>& host, int width, int height) {
  stage_ = &stage;
  host_ = host;
  // On a stage 1280 wide the default is 1216 by 729 (729.6 cut down); a width of 400 alone gives
  // 240 high, and a height of 240 alone gives 400 wide. With both given, the aspect is free and
  // the panels stretch to it.
  if (width == 0 && height == 0) {
    width_ = static_cast<int>(stage.stageWidth() * 0.95);
    height_ = width_ * DESIGN_HEIGHT / DESIGN_WIDTH;
  } else if (height == 0) {
    width_ = width;
    height_ = width * DESIGN_HEIGHT / DESIGN_WIDTH;
  } else if (width == 0) {
    width_ = DESIGN_WIDTH * height / DESIGN_HEIGHT;
    height_ = height;
  } else {
    width_ = width;
    height_ = height;
  }

  stop();
  for (const char* name : {RESUME_PANEL, LEAVE_PANEL}) {
    auto p = panel(name);
    if (!p) {
      rt::log(std::string(LOG_PREFIX) + " the art has no " + name);
      continue;
    }
    p->setScaleX(widthRatio());
    p->setScaleY(heightRatio());
    p->setVisible(false);
  }
  placeTexts();
  setVisible(false);

  on(rt::events::ADDED_TO_STAGE, [this](rt::Event& e) {
    if (e.target() == this) onAddedToStage();
  });
  on(rt::events::REMOVED_FROM_STAGE, [this](rt::Event& e) {
    if (e.target() == this) onRemovedFromStage();
  });
  listenToApplication();
}

void LeaveUi::placeTexts() {
  struct Spot {
    const char* panel;
    const char* button;  // nullptr: the text sits on the panel itself
    const char* field;
    std::string_view key;
    const char* caseMode;
    bool required;
  };
  using T = LocalizationGAMETITLE;
  const Spot spots[] = {
      {RESUME_PANEL, nullptr, "resume", T::IDS_TR_RESUME_THE_GAME, "caseUpFirst", true},
      {LEAVE_PANEL, nullptr, "exit", T::IDS_TR_EXIT_THE_GAME, "caseUpFirst", true},
      {LEAVE_PANEL, YES_BUTTON, "yes", T::IDS_TR_YES, "caseUp", true},
      {LEAVE_PANEL, NO_BUTTON, "no", T::IDS_TR_NO, "caseUp", true},
      // The resume panel's button may carry an OK label.
      {RESUME_PANEL, YES_BUTTON, "ok", T::IDS_TR_OK, "caseUp", false},
  };
  auto& place = textPlacer();
  for (const Spot& s : spots) {
    std::shared_ptr<rt::Container> holder = panel(s.panel);
    if (holder && s.button) holder = childContainer(holder.get(), s.button);
    auto field = holder ? std::dynamic_pointer_cast<rt::TextField>(holder->getChildByName(s.field)) : nullptr;
    if (!field) {
      if (s.required) rt::log(std::string(LOG_PREFIX) + " the art has no text " + s.field + " in " + s.panel);
      continue;
    }
    if (place) place(*field, s.key, s.caseMode);
  }
}

// These come from the application, not the display tree, so they reach the overlay while it is off
// the stage, which is how it can bring itself back.
void LeaveUi::listenToApplication() {
  auto& app = rt::NativeApp::instance();
  onKey_ = app.on(rt::events::KEY_DOWN, [this](rt::Event& e) { onKey(e); });
  onDeactivate_ = app.on(rt::events::DEACTIVATE, [this](rt::Event&) { onDeactivate(); });
  onExiting_ = app.on(rt::events::EXITING, [this](rt::Event&) { onExiting(); });
  onActivate_ = app.on(rt::events::ACTIVATE, [this](rt::Event&) { onActivate(); });
}

// The box takes only the overlay's ratios, the inner sizes the strip's own factor as well. At 1216
// wide the ratio is 1.52: x is 206 * 1.52 = 313.12, and thumbnailSize is 242 * 0.495 * 1.52, about
// 182.
PromotionStripLayout LeaveUi::promotionStripLayout() const {
  const double wr = widthRatio(), hr = heightRatio();
  PromotionStripLayout s;
  s.x = STRIP_X * wr;
  s.y = STRIP_Y * hr;
  s.width = STRIP_W * wr;
  s.height = STRIP_H * hr;
  s.innerX = 20 * STRIP_K * wr;
  s.innerY = 20 * STRIP_M * hr;
  s.innerWidth = 742 * STRIP_K * wr;
  s.innerHeight = 264 * STRIP_M * hr;
  s.thumbnailSize = 242 * STRIP_K * wr;
  return s;
}

rt::Value LeaveUi::getProperty(const std::string& name) const {
  if (name == "resumeOn") return resumeOn_;
  if (name == "backgroundMode") return backgroundMode_;
  return MovieClip::getProperty(name);
}

// --- application events ---

void LeaveUi::onDeactivate() {
  backgroundMode_ = true;
  // Both flags are read before chartBoostInterstitial is cleared. The clear makes it good for one
  // deactivation: that one shows no panel, and the next does unless the flag is set again or the
  // preloader is active.
  const bool preloader = hostFlag("preloaderActive").toBool();
  const bool otherAd = hostFlag("chartBoostInterstitial").toBool();
  if (!preloader && !otherAd) showResumePanel();
  if (otherAd)
    if (auto host = host_.lock()) host->setProperty("chartBoostInterstitial", false);
}

void LeaveUi::onActivate() {
  // The resume panel, when shown, stays until it is tapped.
  backgroundMode_ = false;
}

void LeaveUi::onKey(rt::Event& e) {
  auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
  if (!key) return;
  if (key->key == "back") {
    e.preventDefault();  // the default would close the application
    // On the stage first, as the clip is hidden while off it and its added-to-stage handler makes
    // it visible.
    putOnTop();
    showLeavePanel();
  } else if (key->key == "menu") {
    putOnTop();
    showLeavePanel();
  } else if (key->key != "search") {
    setSound(false);
  }
}

void LeaveUi::onExiting() { setSound(false); }

void LeaveUi::onAddedToStage() {
  setVisible(true);
  // Worked out on arrival from the stage's current size: 1280 wide with an overlay of 1216 gives x
  // = 32. The overlay's own size stays as setUp left it.
  if (stage_) setPosition((stage_->stageWidth() - width_) / 2.0, (stage_->stageHeight() - height_) / 2.0);
  if (auto& strip = promotionStrip()) {
    PromotionStripLayout layout = promotionStripLayout();
    rt::guard("LEAVEUI promotion strip", [&] { strip(*this, layout); });
  }
  setBannerVisible(false);
}

void LeaveUi::onRemovedFromStage() {
  setVisible(false);
  setBannerVisible(true);
}

// --- panels ---

void LeaveUi::showResumePanel() {
  rt::log(std::string(LOG_PREFIX) + " displayResumeUIonResumeUI");
  setSound(false);
  putOnTop();
  dispatchEvent(EVENT_RESUME_OPEN);
  if (auto p = panel(LEAVE_PANEL)) p->setVisible(false);
  if (auto p = panel(RESUME_PANEL)) {
    p->setVisible(true);
    // Made once and kept, so closeResumePanel can remove the very handle added here.
    if (!onResumeClick_) onResumeClick_ = rt::listen([this](rt::Event&) { closeResumePanel(); });
    p->addEventListener(rt::events::CLICK, onResumeClick_);
  }
  resumeOn_ = true;
}

// Listeners of this event run while the panel is still up and resumeOn() still true; stay() sends
// its event last, when both are over. Sound returns only after the overlay is taken off the stage.
void LeaveUi::closeResumePanel() {
  dispatchEvent(EVENT_RESUME_CLOSE);
  if (auto p = panel(RESUME_PANEL)) {
    p->setVisible(false);
    p->removeEventListener(rt::events::CLICK, onResumeClick_);
  }
  takeOffStage();
  resumeOn_ = false;
  setSound(true);
}

void LeaveUi::showLeavePanel() {
  dispatchEvent(EVENT_LEAVE_OPEN);
  if (!onYes_) onYes_ = rt::listen([this](rt::Event&) { leave(); });
  if (!onNo_) onNo_ = rt::listen([this](rt::Event&) { stay(); });
  // The same handle added again changes nothing, so a second key press
  // does not stack handlers.
  if (auto b = leaveButton(YES_BUTTON)) b->addEventListener(rt::events::MOUSE_DOWN, onYes_);
  if (auto b = leaveButton(NO_BUTTON)) b->addEventListener(rt::events::MOUSE_DOWN, onNo_);
  if (auto p = panel(LEAVE_PANEL)) p->setVisible(true);
  if (auto p = panel(RESUME_PANEL)) p->setVisible(false);
  resumeOn_ = false;
}

void LeaveUi::leave() { rt::NativeApp::instance().exit(); }

void LeaveUi::stay() {
  // Sound stays as it is: a mute from the resume panel lasts until the
  // next music start.
  takeOffStage();
  resumeOn_ = false;
  dispatchEvent(EVENT_LEAVE_CLOSE);
}

// --- helpers ---

void LeaveUi::putOnTop() {
  if (stage_) stage_->addChild(self());
}

// Going off runs onRemovedFromStage, which hides the clip and brings the banner back.
void LeaveUi::takeOffStage() {
  if (parent()) removeFromParent();
}

void LeaveUi::setSound(bool on) {
  auto host = host_.lock();
  if (!host) return;
  rt::guard("LEAVEUI activateSound", [&] { host->call("activateSound", {on}); });
}

void LeaveUi::setBannerVisible(bool visible) {
  auto host = host_.lock();
  if (!host) return;
  rt::guard("LEAVEUI banner", [&] {
    // The host may have no adMob and the object no isSupported, so each step is checked;
    // visibility changes only after a yes.
    auto ads = host->getProperty("adMob").toObject();
    if (!ads) return;
    auto supported = ads->call("isSupported");
    if (supported && supported->toBool()) ads->call("setVisibility", {visible});
  });
}

rt::Value LeaveUi::hostFlag(const std::string& name) const {
  auto host = host_.lock();
  return host ? host->getProperty(name) : rt::Value();
}

std::shared_ptr<rt::Container> LeaveUi::panel(const char* name) const { return childContainer(this, name); }

// Looked up inside the leave panel, because the resume panel may hold a button named leaveui_yes
// as well.
std::shared_ptr<rt::Container> LeaveUi::leaveButton(const char* name) const {
  return childContainer(panel(LEAVE_PANEL).get(), name);
}

}  // namespace ovrilla
