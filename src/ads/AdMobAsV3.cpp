/*
 * Runs interstitials, banners and rewarded videos over one ad network and reports each outcome as
 * an event on the controller itself. create() constructs the object and start() waits for consent;
 * initialise() then makes the ad objects once, and every load takes its tags from newRequest(). An
 * interstitial reaches the screen directly, after the loading screen's countdown or from the
 * request timer, and each of these paths asks mayShowInterstitial() just before showNow(). The
 * paths share showAds_, which follows the application's activation, lastActivation_, which starts
 * the waiting time, and a static count of interstitials. Callbacks hold a weak pointer to alive_,
 * so they do nothing once the controller is gone.
 */
#include "ads/AdMobAsV3.h"

#include <cmath>

#include "localization/LocalizationGAMETITLE.h"
#include "runtime/anim/Tween.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/display/RasterWarmup.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/net/RequestLog.h"
#include "runtime/net/Url.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

using rt::ext::AdEvent;
using rt::ext::AdEventType;
using rt::ext::AdKind;
using rt::ext::AdRequest;

// Static, so a second controller in the same process goes on from the count the first one left.
int AdMobAsV3::interstialShowedUp = 0;
// The checks compare with "less than" before showing: at a count of 7 the eighth interstitial may
// still come, at 8 no further one.
int AdMobAsV3::interstialShowedUpMax = 8;

namespace {

bool& initialisedFlag() {
  static bool flag = false;
  return flag;
}

// The loop's clock in milliseconds. lastActivation_ is taken from the same clock, so the two can
// be subtracted.
double now() { return rt::Loop::current().nowMs(); }

bool inBackground() { return !rt::NativeApp::instance().active(); }

}  // namespace

// True from the first construction on, since the constructor sets the flag. It does not tell
// whether the network was initialised; initialized() does.
bool AdMobAsV3::isInit() { return initialisedFlag(); }

std::shared_ptr<AdMobAsV3> AdMobAsV3::create(rt::Stage& stage, Setup setup) {
  auto ads = std::make_shared<AdMobAsV3>(stage, std::move(setup));
  // When consent is already settled, this initialises and preloads at once. A FAILED_LOAD sent
  // from here goes out before the caller has the pointer to add a listener.
  ads->start();
  // The loading screen comes before every interstitial: its pictures are
  // drawn ahead, so the press that opens it does not wait for them.
  rt::RasterWarmup::instance().warmSymbol(
      OVERLAY_SYMBOL, stage.concatenatedMatrix() * rt::Matrix::scaling(ads->stageWidth_ / 1280.0, ads->stageHeight_ / 768.0));
  return ads;
}

AdMobAsV3::AdMobAsV3(rt::Stage& stage, Setup setup) : stage_(stage), setup_(std::move(setup)) {
  // The stage size is read once. The loading screen's scale, the black cover and the banner strips
  // all work from these two values.
  stageWidth_ = stage_.stageWidth();
  stageHeight_ = stage_.stageHeight();
  initialisedFlag() = true;
  ios_ = rt::device::DeviceInfo::current().manufacturer.find("iOS") != std::string::npos;
  // Test mode ignores the configured ids altogether. It also fills rewardedId_, so a rewarded
  // video is loaded even where the setup names none.
  if (setup_.testMode) {
    interstitialId_ = ios_ ? SAMPLE_IOS_INTERSTITIAL : SAMPLE_INTERSTITIAL;
    bannerId_ = ios_ ? SAMPLE_IOS_BANNER : SAMPLE_BANNER;
    rewardedId_ = ios_ ? SAMPLE_IOS_REWARDED : SAMPLE_REWARDED;
  } else {
    interstitialId_ = ios_ ? setup_.iosInterstitial : setup_.androidInterstitial;
    bannerId_ = ios_ ? setup_.iosBanner : setup_.androidBanner;
    rewardedId_ = ios_ ? setup_.iosRewarded : setup_.androidRewarded;
  }
  preload_ = setup_.preloadInterstitials;
  // An empty rating in the setup keeps the field's initial value, so a request always starts out
  // with some rating.
  if (!setup_.contentRating.empty()) contentRating_ = setup_.contentRating;
}

// The loop, the stage, the application, the consent gate and the ads can all outlive this object,
// and their callbacks capture it by raw pointer. Each registration is therefore taken back here,
// while the members are still whole.
AdMobAsV3::~AdMobAsV3() {
  *alive_ = false;
  stopRequestTimer();
  stopOverlayCountdown();
  if (onConsent_ && setup_.consent.events) setup_.consent.events->removeEventListener(CONSENT_ACQUIRE, onConsent_);
  auto& app = rt::NativeApp::instance();
  if (onDeactivate_) app.removeEventListener(rt::events::DEACTIVATE, onDeactivate_);
  if (onExiting_) app.removeEventListener(rt::events::EXITING, onExiting_);
  if (onActivate_) app.removeEventListener(rt::events::ACTIVATE, onActivate_);
  for (auto& ad : {interstitial_, rewarded_})
    if (ad) ad->setListener(nullptr);
  if (banner_) banner_->setListener(nullptr);
}

void AdMobAsV3::log(const std::string& line) const { rt::log(std::string(LOG_PREFIX) + line); }

void AdMobAsV3::send(const char* type) {
  rt::Event e(type);
  dispatchEvent(e);
}

// Construction, steps that need the controller to be shared: listening.
void AdMobAsV3::start() {
  // Without a supported network nothing listens for consent and initialise() never runs. The ad
  // pointers then stay null, and the show methods answer with FAILED_LOAD.
  supported_ = setup_.network && setup_.network->isSupported();
  if (!supported_) {
    log("AdMob is not supported on this platform.");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // Every close of the consent forms: the first initialises, a later one
  // brings the preloaded interstitial in line with the new answers.
  if (setup_.consent.events)
    onConsent_ = setup_.consent.events->on(CONSENT_ACQUIRE, [this, alive](rt::Event&) {
      if (alive.lock()) consentAcquired();
    });
  // The gate may have opened before this object existed, so its state is asked for as well. Should
  // the event still follow, initialized_ keeps the ads from being made twice.
  if (setup_.consent.isInit && setup_.consent.isInit()) initialise();
}

bool AdMobAsV3::isSupported() const { return supported_; }

double AdMobAsV3::getScreenInche() const { return rt::device::DeviceInfo::current().diagonalInches(); }

bool AdMobAsV3::isTablet() const { return rt::device::DeviceInfo::current().isTablet(); }

void AdMobAsV3::consentAcquired() {
  if (!initialized_) {
    initialise();
    return;
  }
  // The answers were changed from the settings button: an interstitial
  // waiting with the old tags is asked for again with the new ones.
  if (!interstitial_ || !interstitialRequest_ || !preload_) return;
  AdRequest fresh;
  {
    // Built quietly: the load below logs its own request.
    AdRequest r = newRequest();
    fresh = r;
  }
  // Only the four fields that follow the consent answers are compared. If the user now allows
  // interest-based ads, nonPersonalizedAds goes from true to false and the waiting interstitial is
  // replaced; closing the forms without a change costs no request.
  const AdRequest& old = *interstitialRequest_;
  if (old.maxAdContentRating == fresh.maxAdContentRating &&
      old.tagForChildDirectedTreatment == fresh.tagForChildDirectedTreatment &&
      old.tagForUnderAgeOfConsent == fresh.tagForUnderAgeOfConsent &&
      old.nonPersonalizedAds == fresh.nonPersonalizedAds)
    return;
  log("consent answers changed: reloading the interstitial with the new ones");
  preloadInterstitial();
}

// Reached only when start() found a supported network, which is why setup_.network is used without
// a null check. initialized_ is set first, so a later consent event goes to the comparison in
// consentAcquired().
void AdMobAsV3::initialise() {
  if (initialized_) return;
  initialized_ = true;
  const bool iba = setup_.consent.isIBA && setup_.consent.isIBA();
  log(std::string("consent acquired with IBA value : ") + (iba ? "true" : "false"));
  log("Init AdMob...");
  auto& net = *setup_.network;
  std::string appId = rt::net::urlEncode(setup_.iosApplicationId);
  // Puts the tilde back in the logged address: "a%7Eb" becomes "a~b". Each pass removes one code,
  // so the loop ends. The network itself gets the unencoded id.
  for (size_t at; (at = appId.find("%7E")) != std::string::npos;) appId.replace(at, 3, "~");
  rt::net::RequestLog::instance().record("AD", "admob://initialize?app=" + appId, {});
  net.initialize(setup_.iosApplicationId);
  std::weak_ptr<bool> alive = alive_;
  if (net.isInterstitialSupported()) {
    interstitial_ = net.createInterstitial(interstitialId_);
    // The listener is in place before the first load, so no event of that load can be missed.
    interstitial_->setListener([this, alive](const AdEvent& e) {
      if (alive.lock()) onInterstitial(e);
    });
    if (preload_) {
      log("preloading interstitial");
      preloadInterstitial();
    }
  }
  if (!rewardedId_.empty() && net.isRewardedSupported()) {
    rewarded_ = net.createRewarded(rewardedId_);
    rewarded_->setListener([this, alive](const AdEvent& e) {
      if (alive.lock()) onRewarded(e);
    });
    // Loaded whatever preload_ says. The result is not looked at, so a load refused here sends no
    // FAILED_LOAD.
    loadWith(*rewarded_, AdKind::Rewarded, rewardedId_);
  }
  // Only created here; placeBanner() sets its listener, loads it and places it.
  if (!bannerId_.empty()) banner_ = net.createBanner(bannerId_);
  auto& app = rt::NativeApp::instance();
  onDeactivate_ = app.on(rt::events::DEACTIVATE, [this, alive](rt::Event&) {
    if (alive.lock()) onDeactivate();
  });
  onExiting_ = app.on(rt::events::EXITING, [this, alive](rt::Event&) {
    if (alive.lock()) onExiting();
  });
  onActivate_ = app.on(rt::events::ACTIVATE, [this, alive](rt::Event&) {
    if (alive.lock()) onActivate();
  });
}

// Builds the tags from the consent answers as they stand now. It is not a pure getter: it logs,
// and it stores a rating named by the answers in contentRating_. An empty answer keeps the rating
// used last.
AdRequest AdMobAsV3::newRequest() {
  AdRequest r;
  std::string rating = setup_.consent.contentRating ? setup_.consent.contentRating() : std::string();
  if (!rating.empty() && rating != contentRating_) contentRating_ = rating;
  log("Content Rating : " + contentRating_);
  r.maxAdContentRating = contentRating_;
  // A missing callback counts as "no", here and for the two age questions, so a gate without isIBA
  // leads to non-personalised ads.
  const bool iba = setup_.consent.isIBA && setup_.consent.isIBA();
  // The EU answer is asked first and the branches exclude each other, so at most one age tag is
  // set. With isCoppaEU false, isCoppa true and isIBA false, the address reads tfcd=1, tfua=0,
  // npa=1.
  if (setup_.consent.isCoppaEU && setup_.consent.isCoppaEU()) {
    r.tagForUnderAgeOfConsent = true;
    log("COPPA EU served");
  } else if (setup_.consent.isCoppa && setup_.consent.isCoppa()) {
    r.tagForChildDirectedTreatment = true;
    log("COPPA served");
  } else {
    log(iba ? "IBA served" : "non-personalised ads served");
  }
  // Without the user's yes to interest-based ads, only non-personalised ones.
  r.nonPersonalizedAds = !iba;
  r.testDeviceIds = setup_.testDevices;
  return r;
}

std::string AdMobAsV3::requestAddress(AdKind kind, const std::string& unitId, const AdRequest& r) {
  auto flag = [](bool on) { return on ? "1" : "0"; };
  // Unit ids are letters, digits, "-", "/" and "~": kept readable.
  std::string unit = rt::net::urlEncode(unitId);
  // Both codes are three characters long, hence the fixed 3 in the replacement. A unit "pub-1/22"
  // is encoded as "pub-1%2F22" and becomes "pub-1/22" again.
  for (auto [code, ch] : {std::pair{"%2F", "/"}, std::pair{"%7E", "~"}})
    for (size_t at; (at = unit.find(code)) != std::string::npos;) unit.replace(at, 3, ch);
  return std::string("admob://") + rt::ext::toText(kind) + "?unit=" + unit +
         "&rating=" + rt::net::urlEncode(r.maxAdContentRating) + "&tfcd=" + flag(r.tagForChildDirectedTreatment) +
         "&tfua=" + flag(r.tagForUnderAgeOfConsent) + "&npa=" + flag(r.nonPersonalizedAds);
}

// Common path of interstitial and rewarded loads. The request is recorded before the network is
// asked, so the log also holds loads that were refused. A true result is only what load()
// returned; the ad's arrival or failure comes later to onInterstitial() or onRewarded().
bool AdMobAsV3::loadWith(rt::ext::FullScreenAd& ad, AdKind kind, const std::string& unit) {
  AdRequest r = newRequest();
  rt::net::RequestLog::instance().record("AD", requestAddress(kind, unit, r), {});
  // Kept for consentAcquired(), which compares these tags with the new answers.
  if (kind == AdKind::Interstitial) interstitialRequest_ = r;
  // Starts as false, so a load that never gets as far as the assignment counts as refused.
  bool ok = false;
  rt::guard("AdMob load", [&] { ok = ad.load(r); });
  return ok;
}

void AdMobAsV3::preloadInterstitial() {
  if (!interstitial_) return;
  // Reports only a load refused on the spot. One that fails later sends its FAILED_LOAD from the
  // Error case of onInterstitial().
  if (!loadWith(*interstitial_, AdKind::Interstitial, interstitialId_)) send(FAILED_LOAD);
}

// The comparison is strict: after an activation at 10000, an interstitial is refused at 17000 and
// allowed at 17001. Before the first activation lastActivation_ is 0, so the wait runs from the
// clock's zero.
bool AdMobAsV3::mayShowInterstitial() const {
  return interstitial_ && interstitial_->isLoaded() && showAds_ && now() - lastActivation_ > ACTIVATE_TIME_DELAY;
}

void AdMobAsV3::showNow() {
  // Counts an interstitial only when show() returned true, so a refused one does not use up the
  // limit.
  if (interstitial_ && interstitial_->show()) ++interstialShowedUp;
}

// --- interstitials ---

void AdMobAsV3::showInterstitialAd(bool withOverlay) {
  if (!showAds_) return;
  if (!supported_ || !interstitial_) {
    log("Interstitials not supported");
    send(FAILED_LOAD);
    return;
  }
  log("pending interstitial showed!");
  // The banner and its strips go before any interstitial. Listeners hear DESTROY_BANNER even when
  // there was no banner.
  destroyAd();
  // Readiness is not tested here: an interstitial still loading has the whole countdown to arrive,
  // and countdown() gives the answer.
  if (withOverlay) {
    openOverlay();
    return;
  }
  if (mayShowInterstitial()) {
    showNow();
  } else {
    log("interstitial not ready or loadinterstitial was set autodisplay to true");
    send(FAILED_LOAD);
  }
}

void AdMobAsV3::loadInterstitialAd(bool autoDisplay, int maxDelaySecond, bool preload) {
  if (!showAds_) return;
  if (!supported_ || !interstitial_) {
    log("Interstitials Ad not supported");
    send(FAILED_LOAD);
    return;
  }
  // Stands before all the modes below, so preloading and direct loads stop at the limit too.
  if (interstialShowedUp >= interstialShowedUpMax) {
    log("reached Maximum Interstitial Limit");
    send(FAILED_LOAD);
    return;
  }
  if (!autoDisplay && preload) {
    preloadInterstitial();
  } else if (autoDisplay) {
    // The count is raised before the load and lowered again if the load is refused, so only
    // accepted requests use up the limit.
    ++interstialShowedUp;
    if (!loadWith(*interstitial_, AdKind::Interstitial, interstitialId_)) {
      --interstialShowedUp;
      send(FAILED_LOAD);
    }
  } else if (!interstitial_->isLoaded()) {
    if (!loadWith(*interstitial_, AdKind::Interstitial, interstitialId_)) {
      send(FAILED_LOAD);
      return;
    }
    // With maxDelaySecond 5 the timer looks at 1, 2, 3, 4 and 5 seconds and then gives up. With 0
    // or less it looks on without end.
    startRequestTimer(maxDelaySecond, 1000);
  } else {
    log("interstitial ready");
    // Already loaded, so a single tick after three seconds is enough to decide.
    startRequestTimer(1, 3000);
  }
}

bool AdMobAsV3::isInterstitialReady() {
  if (!showAds_) return false;
  if (interstitial_ && interstitial_->isLoaded()) {
    log("pending interstitial ready!");
    return true;
  }
  log("pending interstitial not ready!");
  return false;
}

// Starts the wait for a loading interstitial, replacing any wait still running. Zero or fewer
// ticks mean no end.
void AdMobAsV3::startRequestTimer(int ticks, double firstDelayMs) {
  stopRequestTimer();
  timerEndless_ = ticks <= 0;
  timerTicksLeft_ = ticks;
  std::weak_ptr<bool> alive = alive_;
  // The first tick after firstDelayMs, then one a second.
  requestTimer_ = rt::Loop::current().setTimeout(firstDelayMs, [this, alive] {
    if (!alive.lock()) return;
    // requestTimer_ passes from the timeout to the interval, so stopRequestTimer() always clears
    // the one that is running. The interval is stored before the first tick runs, because that
    // tick may already have to stop it.
    requestTimer_ = rt::Loop::current().setInterval(1000, [this, alive] {
      if (alive.lock()) requestTimerTick();
    });
    requestTimerTick();
  });
}

// An interstitial that has loaded ends the wait either way: it is shown, or, too soon after an
// activation, reported with FAILED_LOAD. It is not held back for a later tick.
void AdMobAsV3::requestTimerTick() {
  if (interstitial_ && interstitial_->isLoaded() && showAds_) {
    stopRequestTimer();
    if (mayShowInterstitial())
      showNow();
    else {
      log("interstitial not ready or loadinterstitial was set autodisplay to true");
      send(FAILED_LOAD);
    }
    log("timer interstitial stopped");
    return;
  }
  if (inBackground()) {
    log("timer is extended");
    return;  // this tick does not count
  }
  log("timer interstitial not ready");
  if (timerEndless_) return;
  // Only foreground ticks get here. Starting from 3, the count goes to 2, 1 and 0, and the third
  // tick ends the wait.
  if (--timerTicksLeft_ > 0) return;
  // Stopped before the events go out, so a new timer that a listener starts in answer is not
  // cleared here.
  stopRequestTimer();
  send(FAILED_LOAD);
  send(TIMER_ENDED);
  log("Timer interstitial ended");
}

void AdMobAsV3::stopRequestTimer() {
  if (requestTimer_) rt::Loop::current().clearTimer(requestTimer_);
  // Zero means that no timer runs; onActivate() relies on this to tell whether a request is
  // pending.
  requestTimer_ = 0;
}

void AdMobAsV3::onInterstitial(const AdEvent& e) {
  switch (e.type) {
    case AdEventType::Loaded:
      log("Interstitial Received");
      break;
    case AdEventType::Error:
      log("ERROR receiving Interstitial Ad, error code: '" + std::to_string(e.errorCode) + "'");
      send(FAILED_LOAD);
      // Also ends the countdown, which would otherwise run out and send a second FAILED_LOAD for
      // the same request.
      removeOverlayAtOnce();
      break;
    case AdEventType::Opened:
      log("Interstitial Opened");
      send(SCREEN_PRESENTED);
      log("Adding black transition scene");
      layCover();
      // Only the loading screen's backdrop stays under the ad.
      if (overlay_ && overlay_->parent())
        for (int k = 0; k < overlay_->numChildren(); ++k) {
          auto child = overlay_->getChildAt(k);
          if (std::dynamic_pointer_cast<rt::TextField>(child) || child->asContainer()) child->setVisible(false);
        }
      break;
    case AdEventType::Closed:
      log("Interstitial Closed.");
      send(SCREEN_DISMISSED);
      if (preload_) {
        // The ad may have deactivated the application and so cleared showAds_. Left false, it
        // would make loadInterstitialAd() return at once without loading.
        showAds_ = true;
        log("preloading next interstitial");
        // The limit holds for preloading too: after the last one allowed the
        // listener hears FAILED_LOAD after SCREEN_DISMISSED.
        loadInterstitialAd(false, 0, true);
      }
      // closeMcLoading() fades the cover itself once the loading screen has faded, so the cover is
      // handled directly only when there is no loading screen.
      if (overlay_ && overlay_->parent())
        fadeOverlayThenClose();
      else
        fadeCover();
      break;
    case AdEventType::LeftApplication:
      log("Leave Application.");
      send(LEAVE_APPLICATION);
      if (preload_) {
        log("preloading next interstitial");
        preloadInterstitial();
      }
      break;
    default:
      break;
  }
}

// --- the loading screen ---

void AdMobAsV3::openOverlay() {
  // Leaves at most one loading screen on the stage and ends any fade of the old one.
  removeOverlayAtOnce();
  auto& factory = rt::SymbolFactory::instance();
  if (factory.library() && factory.library()->find(OVERLAY_SYMBOL)) overlay_ = factory.createClip(OVERLAY_SYMBOL);
  // The plain clip has none of the named children. The lookups below then find nothing, and the
  // countdown runs without a bar.
  if (!overlay_) {
    log(std::string("no art ") + OVERLAY_SYMBOL + "; an empty loading screen counts down");
    overlay_ = std::make_shared<rt::MovieClip>();
  }
  overlay_->name = OVERLAY_NAME;
  overlay_->stop();
  overlay_->setPosition(0, 0);
  // The art is drawn for the 1280 x 768 stage.
  overlay_->setScaleX(stageWidth_ / 1280.0);
  overlay_->setScaleY(stageHeight_ / 768.0);
  auto& table = LocalizationGAMETITLE::INS();
  if (auto t = std::dynamic_pointer_cast<rt::TextField>(overlay_->getChildByName("loading")))
    table.locText(t, LocalizationGAMETITLE::IDS_TR_LOADING, 1, true, "caseUp");
  if (auto t = std::dynamic_pointer_cast<rt::TextField>(overlay_->getChildByName("wait")))
    table.locText(t, LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1, true, "caseNo");
  // The bar is nested: "progress_bar" stays as it is, and only the "bar" inside it is scaled, from
  // 0 to 1.
  if (auto bar = overlay_->getChildByName("progress_bar"))
    if (auto* c = bar->asContainer())
      if (auto inner = c->getChildByName("bar")) inner->setScaleX(0);
  stage_.addChild(overlay_);
  overlayProgress_ = 0;
  std::weak_ptr<bool> alive = alive_;
  stopOverlayCountdown();
  overlayTick_ = stage_.on(rt::events::ENTER_FRAME, [this, alive](rt::Event&) {
    if (alive.lock()) countdown();
  });
}

void AdMobAsV3::stopOverlayCountdown() {
  if (overlayTick_) stage_.removeEventListener(rt::events::ENTER_FRAME, overlayTick_);
  overlayTick_.reset();
}

// Runs on each frame until three seconds' worth of foreground frames have passed, then shows the
// interstitial or reports the failure. When it is shown, the loading screen stays beneath it until
// the Closed event.
void AdMobAsV3::countdown() {
  if (!overlay_) {  // removed after an error: counts no further
    stopOverlayCountdown();
    return;
  }
  try {
    // At 60 frames a second this is 180, at 30 it is 90. The lower bound of 1 keeps a frame rate
    // of 0 from causing a division by zero.
    const double total = std::max(1.0, std::round(stage_.frameRate) * OVERLAY_SECONDS);
    if (!inBackground()) ++overlayProgress_;
    const double fraction = overlayProgress_ / total;
    if (auto bar = overlay_->getChildByName("progress_bar"))
      if (auto* c = bar->asContainer())
        if (auto inner = c->getChildByName("bar")) inner->setScaleX(std::min(1.0, fraction));
    // At 179 of 180 frames the percentage is 99.4, floored to 99, and the wait goes on; frame 180
    // gives 100.
    if (std::floor(fraction * 100) < 100) return;
    // Stopped before the outcome is settled, so the next frame cannot settle it again.
    stopOverlayCountdown();
    if (interstialShowedUp < interstialShowedUpMax && mayShowInterstitial())
      showNow();
    else
      overlayNotShown();
  } catch (const std::exception& e) {
    log(std::string("showLoadingCallBack error: ") + e.what());
    stopOverlayCountdown();
    // An error still ends the wait with FAILED_LOAD, so the game is not left behind the loading
    // screen. The inner block keeps a second exception from leaving the frame handler.
    try {
      overlayNotShown();
    } catch (const std::exception& e2) {
      log(std::string("showLoadingCallBack error sublevel: ") + e2.what());
    }
  }
}

void AdMobAsV3::overlayNotShown() {
  log("interstitial not ready or loadinterstitial was set autodisplay to true");
  send(FAILED_LOAD);
  send(TIMER_ENDED);
  // Tested after the events, since a listener may have removed the loading screen in answer.
  if (overlay_ && overlay_->parent()) fadeOverlayThenClose();
}

// Closes the loading screen after its fade. The weak pointer is compared with overlay_ at the end,
// so the fade of an old screen cannot close a newer one opened meanwhile.
void AdMobAsV3::fadeOverlayThenClose() {
  std::weak_ptr<rt::MovieClip> weak = overlay_;
  std::weak_ptr<bool> alive = alive_;
  rt::Tweener::instance().to(overlay_, FADE_TIME, {.alpha = 0}, rt::Ease::Linear,
                             [this, alive, weak] {
                               if (alive.lock() && weak.lock() && weak.lock() == overlay_) closeMcLoading();
                             },
                             FADE_START_DELAY);
}

void AdMobAsV3::closeMcLoading() {
  log("closeMcLoading called");
  fadeCover();
  if (overlay_) {
    // The tween is looked up by the clip's address, so this has to come before overlay_ is reset.
    rt::Tweener::instance().killTweensOf(overlay_.get());
    overlay_->removeFromParent();
  }
  overlay_.reset();
  stopOverlayCountdown();
}

// The immediate way out, used after an error and before a new loading screen. Unlike
// closeMcLoading(), it leaves the black cover alone.
void AdMobAsV3::removeOverlayAtOnce() {
  if (!overlay_) return;
  rt::Tweener::instance().killTweensOf(overlay_.get());
  overlay_->removeFromParent();
  overlay_.reset();
  stopOverlayCountdown();
}

void AdMobAsV3::layCover() {
  if (!cover_) {
    cover_ = std::make_shared<rt::Shape>();
    cover_->name = COVER_NAME;
    cover_->mouseEnabled = false;
  }
  // One shape serves all interstitials. A fade still running from the last one would make the new
  // cover transparent and take it off the stage.
  rt::Tweener::instance().killTweensOf(cover_.get());
  cover_->graphics().clear();
  cover_->graphics().beginFill(0x000000, 1);
  cover_->graphics().drawRect(0, 0, stageWidth_, stageHeight_);
  cover_->graphics().endFill();
  cover_->setAlpha(1);
  stage_.addChild(cover_);
}

void AdMobAsV3::fadeCover() {
  if (!cover_ || !cover_->parent()) {
    log("transitionRec doesnt exist");
    return;
  }
  // The completion touches only the cover, through a weak pointer, so it needs no check that the
  // controller is alive.
  std::weak_ptr<rt::Shape> weak = cover_;
  rt::Tweener::instance().to(cover_, FADE_TIME, {.alpha = 0}, rt::Ease::Linear,
                             [weak] {
                               if (auto c = weak.lock()) c->removeFromParent();
                             },
                             FADE_START_DELAY);
}

// --- banners ---

void AdMobAsV3::showAdTop() { placeBanner(true); }
void AdMobAsV3::showAdBottom() { placeBanner(false); }

void AdMobAsV3::placeBanner(bool top) {
  if (!showAds_) return;
  // banner_ is null until consent has led to initialise(), even with an id configured.
  if (bannerId_.empty() || !banner_) {
    log("[WARNING] no banner Id set in constructor!");
    return;
  }
  AdRequest r = newRequest();
  rt::net::RequestLog::instance().record("AD", requestAddress(AdKind::Banner, bannerId_, r), {});
  std::weak_ptr<bool> alive = alive_;
  banner_->setListener([this, alive](const AdEvent& e) {
    if (alive.lock()) onBanner(e);
  });
  rt::guard("AdMob banner", [&] { banner_->load(r); });
  banner_->place(rt::ext::BannerHAlign::Center, top ? rt::ext::BannerVAlign::Top : rt::ext::BannerVAlign::Bottom);
  log(top ? "->display ad top..." : "->display ad bottom center...");
  bannerPosition_ = top ? "top" : "bottom";
  banner_->show();
}

void AdMobAsV3::onBanner(const AdEvent& e) {
  switch (e.type) {
    case AdEventType::Loaded: {
      log("Banner Received");
      auto size = banner_ ? banner_->sizePx() : rt::ext::PixelSize{};
      log("Banner Dimensions: " + std::to_string(size.width) + " x " + std::to_string(size.height));
      // The strips are sized from the banner's height, so they are drawn when the banner has
      // loaded.
      drawStrips();
      // A banner asked to show before it was loaded shows now.
      if (banner_ && bannerVisible_) banner_->show();
      break;
    }
    case AdEventType::Error:
      log("Error receiving banner ad, error code: " + std::to_string(e.errorCode));
      break;
    case AdEventType::Opened:
      log("Banner Opened");
      break;
    case AdEventType::Closed:
      log("Banner Closed.");
      break;
    case AdEventType::LeftApplication:
      log("Banner Leave Application.");
      send(LEAVE_APPLICATION);
      if (banner_) rt::guard("AdMob banner hide", [&] { banner_->hide(); });
      break;
    default:
      break;
  }
}

// Converts screen pixels to stage units. With a stage height of 768 on a 1536 pixel screen, s is
// 0.5; a banner 100 pixels high gives a strip of 50 + 8 = 58 and an accent of 4. At the bottom the
// strip starts at 710 and the accent at 706; at the top they start at 0 and 58.
void AdMobAsV3::drawStrips() {
  removeStrips();
  backing_ = std::make_shared<rt::Shape>();
  accent_ = std::make_shared<rt::Shape>();
  backing_->name = "bannerBacking";
  accent_->name = "bannerAccent";
  backing_->mouseEnabled = accent_->mouseEnabled = false;
  const int screenPx = rt::device::DeviceInfo::current().screenHeight;
  // An unknown screen height falls back to one stage unit per pixel instead of dividing by zero.
  const double s = screenPx > 0 ? stageHeight_ / screenPx : 1;
  const double bannerPx = banner_ ? banner_->sizePx().height : 0;
  const double strip = bannerPx * s + SUB_BANNER_SPACE * s;
  const double accent = ACCENT_HEIGHT * s;
  const bool top = bannerPosition_ != "bottom";
  const double stripY = top ? 0 : stageHeight_ - strip;
  const double accentY = top ? strip : stageHeight_ - strip - accent;
  backing_->graphics().beginFill(BACKING_COLOUR);
  backing_->graphics().drawRect(0, stripY, stageWidth_, strip);
  backing_->graphics().endFill();
  accent_->graphics().beginFill(ACCENT_COLOUR);
  accent_->graphics().drawRect(0, accentY, stageWidth_, accent);
  accent_->graphics().endFill();
  addStrips();
}

void AdMobAsV3::addStrips() {
  for (auto& s : {backing_, accent_})
    if (s) stage_.addChild(s);
}

// Takes the shapes off the stage but keeps them, so addStrips() can put them back without drawing.
void AdMobAsV3::removeStrips() {
  for (auto& s : {backing_, accent_})
    if (s && s->parent()) s->removeFromParent();
}

// Loads the same unit again with the current consent answers. Position, listener and visibility
// stay as they were.
void AdMobAsV3::refreshAd() {
  log("Refreshing banner ad.");
  if (!banner_) return;
  AdRequest r = newRequest();
  rt::net::RequestLog::instance().record("AD", requestAddress(AdKind::Banner, bannerId_, r), {});
  rt::guard("AdMob banner", [&] { banner_->load(r); });
}

void AdMobAsV3::destroyAd() {
  log("Destroying ad.**");
  if (banner_) rt::guard("AdMob banner destroy", [&] { banner_->destroy(); });
  bannerPosition_.clear();
  removeStrips();
  send(DESTROY_BANNER);
  log("->ad destroyed");
}

void AdMobAsV3::setVisibility(bool visible) { applyVisibility(visible); }

void AdMobAsV3::toggleAdVisibility() {
  const bool visible = !bannerVisible_;
  // A toggle that failed is undone, so the next one tries the same direction again.
  // setVisibility() instead keeps the wish, and onBanner() shows the banner once it has loaded.
  if (!applyVisibility(visible)) bannerVisible_ = !visible;
}

bool AdMobAsV3::applyVisibility(bool visible) {
  log("Toggle visibility.");
  if (visible)
    addStrips();
  else
    removeStrips();
  bannerVisible_ = visible;
  bool ok = banner_ && (visible ? banner_->show() : banner_->hide());
  if (!ok) {
    log("cant change visibility - do you have an ad loaded?");
    // The strips may have been added above; without a banner to back they come off again.
    removeStrips();
  }
  return ok;
}

// --- rewarded videos ---

void AdMobAsV3::showRewardAd() {
  if (!showAds_) return;
  // The network pointer is used only after supported_ has proved it non-null.
  if (!supported_ || !setup_.network->isRewardedSupported()) {
    log("Reward Ad not supported");
    send(FAILED_LOAD);
    return;
  }
  // Waits 2000 ms after an activation, not 7000, and does not count towards the interstitial
  // limit.
  if (rewarded_ && rewarded_->isLoaded() && showAds_ && now() - lastActivation_ > ACTIVATE_TIME_DELAY_REWARD) {
    log("Show Reward Ad");
    rewarded_->show();
  } else {
    send(FAILED_LOAD);
    log("The rewarded video is not yet preloaded!");
  }
}

void AdMobAsV3::onRewarded(const AdEvent& e) {
  switch (e.type) {
    case AdEventType::Loaded:
      log("Reward Received");
      break;
    case AdEventType::Error:
      log("ERROR receiving Reward Ad, error code: '" + std::to_string(e.errorCode) + "'");
      send(FAILED_LOAD);
      break;
    case AdEventType::Opened:
      log("Reward Opened");
      send(REWARDED_OPENED);
      // Cleared at each opening and start and set by the Rewarded event. Closing leaves it alone,
      // so didReceiveReward() still answers for the last video after REWARDED_CLOSED.
      rewardReceived_ = false;
      break;
    case AdEventType::VideoStarted:
      log("Reward video started.");
      send(REWARDED_STARTED);
      rewardReceived_ = false;
      break;
    case AdEventType::Rewarded:
      log("Reward amount " + std::to_string(e.rewardAmount) + " won for type " + e.rewardType);
      send(REWARDED_REWARDED);
      rewardReceived_ = true;
      break;
    case AdEventType::Closed:
      log("Rewarded video closed.");
      send(REWARDED_CLOSED);
      // As with interstitials, the video may have deactivated the application and left showAds_
      // false.
      showAds_ = true;
      log("Preloading next reward");
      if (rewarded_) loadWith(*rewarded_, AdKind::Rewarded, rewardedId_);
      break;
    case AdEventType::LeftApplication:
      log("Leave Application.");
      send(LEAVE_APPLICATION);
      log("preloading next reward");
      if (rewarded_) loadWith(*rewarded_, AdKind::Rewarded, rewardedId_);
      break;
  }
}

// --- the application ---

void AdMobAsV3::onDeactivate() {
  log("onDeactivate AdMob");
  // Until the next activation this turns away new shows and loads of interstitials, and
  // mayShowInterstitial() refuses one that is ready.
  showAds_ = false;
  deactivateMode_ = true;
}

void AdMobAsV3::onExiting() {
  log("onExiting AdMob");
  showAds_ = false;
}

void AdMobAsV3::onActivate() {
  log("onActivate AdMob");
  // Restarts the waiting time. A countdown that ends within 7000 ms of this moment therefore ends
  // in overlayNotShown().
  lastActivation_ = now();
  showAds_ = true;
  deactivateMode_ = false;
  // A pending request is given up, not resumed: its listeners hear FAILED_LOAD and then
  // TIMER_ENDED.
  if (requestTimer_) {
    stopRequestTimer();
    send(FAILED_LOAD);
    send(TIMER_ENDED);
  }
}

// Gives callers by name a read-only view of the state; names not listed here go on to the base
// class.
rt::Value AdMobAsV3::getProperty(const std::string& n) const {
  if (n == "showAds") return showAds_;
  if (n == "deactivateMode") return deactivateMode_;
  if (n == "contentRating") return contentRating_;
  if (n == "bannerPosition") return bannerPosition_;
  if (n == "initialized") return initialized_;
  if (n == "interstialShowedUp") return interstialShowedUp;
  if (n == "interstitialReady") return interstitial_ && interstitial_->isLoaded();
  if (n == "overlayProgress") return overlayProgress_;
  return AdController::getProperty(n);
}

}  // namespace ovrilla
