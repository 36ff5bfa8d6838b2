// The first frame: services made once, the boot gate, and the preloader that
// holds the title back until consent is settled and five seconds have passed.
#include <cmath>

#include "ads/AdController.h"
#include "ads/AdMobAsV3.h"
#include "ads/ParentsGate.h"
#include "extensions/advertising/AdvertisingId.h"
#include "localization/LocalizationGAMETITLE.h"
#include "promvista/PromVista.h"
#include "runtime/app/NativeApp.h"
#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"
#include "runtime/text/TextField.h"
#include "shell/GameRoot.h"
#include "shell/Services.h"
#include "shell/Texts.h"
#include "ads/RateBoxExample.h"
#include "extensions/ads/AdNetwork.h"
#include "extensions/rating/RatingService.h"
#include "runtime/device/DeviceInfo.h"
#include "shell/boot/BootUp.h"
#include "shell/leave/LeaveUi.h"
#include "shell/screens/Screens.h"
#include "shell/sound/SoundControl.h"
#include "ads/ParentsGate.h"
#include "extensions/promotion/PromotionPlugin.h"
#include "runtime/platform/OpenUrl.h"

namespace ovrilla {

namespace {

// What the promotion client asks of the game: the identifier the consent
// answers allow, the store opener, the native extension, and the strip it
// draws into the leave overlay.
void connectPromotion() {
  PromVista::Host host;
  host.consentGate = []() -> std::optional<std::string> {
    if (!BootUp::exists() || !BootUp::instance().isIBA()) return std::nullopt;
    return BootUp::instance().advertiserId();
  };
  // The grown-up's task stands before every store page.
  host.parentsGate = [](std::function<void()> passed) { ParentsGate::ask(std::move(passed)); };
  host.openUrl = [](const std::string& url) { return rt::platform::openUrl(url); };
  host.plugin = extensions().get<rt::ext::PromotionPlugin>(rt::ext::PromotionPlugin::kName);
  PromVista::setHost(std::move(host));
  LeaveUi::promotionStrip() = [](LeaveUi& ui, const PromotionStripLayout& s) {
    PromVista::show(s.kind, s.x, s.y, s.width, s.height, std::static_pointer_cast<rt::Container>(ui.self()),
                    s.innerX, s.innerY, s.innerWidth, s.innerHeight, s.thumbnailSize);
  };
}

// The ad controller on the configured units, asking the boot gate for the
// consent answers; it waits for the gate's CONSENT_ACQUIRE before anything
// goes to the ad network.
std::shared_ptr<AdMobAsV3> makeAdController(rt::Stage& stage, std::shared_ptr<rt::DisplayObject> bootGate) {
  const auto& cfg = rt::config::Config::current();
  AdMobAsV3::Setup s;
  s.network = extensions().get<rt::ext::AdNetwork>(rt::ext::AdNetwork::kName);
  s.androidBanner = cfg.admob.androidBanner;
  s.androidInterstitial = cfg.admob.androidInterstitial;
  s.iosBanner = cfg.admob.iosBanner;
  s.iosInterstitial = cfg.admob.iosInterstitial;
  s.testMode = false;
  s.preloadInterstitials = true;
  s.iosApplicationId = cfg.admob.iosAppId;
  s.testDevices = cfg.admob.testDevices;
  s.contentRating = cfg.admob.contentRating;
  auto gate = [] { return BootUp::exists() ? &BootUp::instance() : nullptr; };
  s.consent.isInit = [gate] { return gate() && gate()->isInit(); };
  s.consent.isIBA = [gate] { return gate() && gate()->isIBA(); };
  s.consent.isCoppa = [gate] { return gate() && gate()->isCoppa(); };
  s.consent.isCoppaEU = [gate] { return gate() && gate()->isCoppaEU(); };
  s.consent.contentRating = [gate] { return gate() ? gate()->getContentRating() : std::string(); };
  s.consent.events = std::move(bootGate);
  return AdMobAsV3::create(stage, std::move(s));
}

}  // namespace

Preloader::~Preloader() {
  if (waitLoop_) rt::Loop::current().clearTimer(waitLoop_);
}

void Preloader::arrive() {
  GameRoot& root = root_;
  root.stop();
  BootSetup setup;
  setup.root = std::static_pointer_cast<rt::DisplayObject>(root.shared_from_this());
  setup.advertisingId =
      extensions().get<rt::ext::AdvertisingIdService>(rt::ext::AdvertisingIdService::kName);
  root.bootGate = BootUp::init(setup);
  if (root.bootGate && !root.bootGate->parent()) root.addChild(root.bootGate);
  LocalizationGAMETITLE::INS();  // the game's table picks its language now
  root.admobAdsCounter = 0;
  // The first frame is made before the root is put on the stage.
  rt::Stage* theStage = root.stage() ? root.stage() : rt::Stage::current();
  if (!root.adMob && theStage)
    root.adMob = makeAdController(*theStage, root.bootGate);
  else if (root.adsSupported())
    root.adMob->destroyAd();
  PromVista::init(rt::config::Config::current().promvistaKey);
  connectPromotion();
  auto& promotion = PromVista::DISPACHER();
  promotion.on(PromVista::MORE_APPS_CLICKED, [this](rt::Event&) { promotionLeft(); }, false, 10);
  promotion.on(PromVista::BANNER_CLICKED, [this](rt::Event&) { promotionLeft(); }, false, 10);
  promotion.on(PromVista::MORE_APPS_DISMISSED, [this](rt::Event&) { promotionDismissed(); }, false, 10);
  root.PromVistaOutClick = false;
  if (!root.rateBox && root.adsSupported()) {
    RateBoxExample::Settings rating;
    // Android passes no application id; elsewhere an empty one.
    if (rt::device::DeviceInfo::current().manufacturer.find("Android") == std::string::npos) rating.applicationId = "";
    root.rateBox = std::make_shared<RateBoxExample>(
        extensions().get<rt::ext::RatingService>(rt::ext::RatingService::kName), rating);
  }

  if (auto* st = theStage) {
    st->align = rt::StageAlign::TopLeft;
    st->scaleMode = rt::StageScaleMode::ExactFit;
    st->displayState = rt::DisplayState::FullScreenInteractive;
  }
  frameLoaded = 0;
  totalFrameToLoad = 0;
  percentage = 0;
  delaycount = 5;
  auto bar = root.childClip("bar_content");
  if (bar) {
    if (auto t = std::dynamic_pointer_cast<rt::TextField>(bar->getChildByName("Loader_txt"))) t->setText("");
    if (auto loadbar = std::dynamic_pointer_cast<rt::Container>(bar->getChildByName("loadbar")))
      if (auto inner = loadbar->getChildByName("bar")) inner->setScaleX(0);
  }
  tickListener_ = root.on(rt::events::ENTER_FRAME, [this](rt::Event&) {
    try {
      tick();
    } catch (const std::exception& e) {
      (void)e;  // a failing tick is tried again on the next frame
    }
  });

  interstitialSkip = 0;
  root.preloaderActive = true;
  rt::Loop::current().setTimeout(delaycount * 1000.0, [this] {
    root_.preloaderActive = false;
    interstitialSkip = 1;
  });
  if (!root.leaveui() && theStage) {
    auto ui = LeaveUi::create(*theStage, root.shared_from_this());
    if (ui) ui->name = "leaveui";
    root.setLeaveUi(std::move(ui));
  }
  if (bar) {
    placeText(*bar, "loading", LocalizationGAMETITLE::IDS_TR_LOADING, 1, true, "caseUp");
    placeText(*bar, "wait", LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1, true, "caseNo");
    bar->gotoAndStop(2);
  }
}

void Preloader::tick() {
  if (!BootUp::exists() || !BootUp::instance().isInit()) return;
  PromVista::initByEvent();
  GameRoot& root = root_;
  totalFrameToLoad = int(std::lround(root.stage() ? root.stage()->frameRate : 30) * delaycount);
  frameLoaded += 1;
  percentage = double(frameLoaded) / totalFrameToLoad;
  int whole = int(std::floor(percentage * 100));
  if (auto bar = root.childClip("bar_content")) {
    if (auto t = std::dynamic_pointer_cast<rt::TextField>(bar->getChildByName("Loader_txt")))
      t->setText(std::to_string(whole) + "%");
    if (auto loadbar = std::dynamic_pointer_cast<rt::Container>(bar->getChildByName("loadbar")))
      if (auto inner = loadbar->getChildByName("bar")) inner->setScaleX(std::min(1.0, percentage));
  }
  if (whole >= 100) {
    root.removeEventListener(rt::events::ENTER_FRAME, tickListener_);
    tickListener_.reset();
    waitLoop_ = rt::Loop::current().setInterval(1000, [this] { waitLoadGame(); });
  }
}

// Holds the title back while the resume panel shows or the application is
// in the background.
void Preloader::waitLoadGame() {
  if (interstitialSkip != 1) return;
  LeaveUi* leave = root_.leaveui();
  if (leave && (leave->resumeOn() || leave->backgroundMode())) return;
  root_.preloaderActive = false;
  rt::Loop::current().clearTimer(waitLoop_);
  waitLoop_ = 0;
  root_.nextFrame();
}

// The user is leaving for the store from the promotion screen or banner:
// silence until the application comes back.
void Preloader::promotionLeft() {
  root_.PromVistaOutClick = true;
  root_.sounds().activateSound(false);
  auto& app = rt::NativeApp::instance();
  if (activateListener_) app.removeEventListener(rt::events::ACTIVATE, activateListener_);
  activateListener_ = rt::listen([this](rt::Event&) {
    rt::NativeApp::instance().removeEventListener(rt::events::ACTIVATE, activateListener_);
    LeaveUi* leave = root_.leaveui();
    if (root_.PromVistaOutClick && !(leave && leave->resumeOn())) root_.sounds().activateSound(true);
    root_.PromVistaOutClick = false;
  });
  app.addEventListener(rt::events::ACTIVATE, activateListener_);
}

void Preloader::promotionDismissed() {
  if (root_.PromVistaOutClick) {
    root_.sounds().activateSound(true);
    root_.PromVistaOutClick = false;
  }
  if (root_.adMob) root_.adMob->setVisibility(true);
}

}  // namespace ovrilla
