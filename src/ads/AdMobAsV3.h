#pragma once
// The ad controller: AdMob through the ad network extension, for a game that
// shows no ad before consent is settled and puts the consent answers on every
// request. It initialises the network on the first CONSENT_ACQUIRE (at once
// when the gate is already open), preloads an interstitial, and on
// showInterstitialAd(true) lays the loading screen "loadingMessageAd" over the
// stage for three seconds of foreground frames, then shows the interstitial
// or reports FAILED_LOAD. No interstitial within 7000 ms of an activation of
// the application, none after the eighth of a run.
//
//   AdMobAsV3::Setup s;
//   s.network = registry.get<rt::ext::AdNetwork>(rt::ext::AdNetwork::kName);
//   s.consent = {...};          // the boot gate's answers and its CONSENT_ACQUIRE
//   s.androidInterstitial = cfg.admob.androidInterstitial; ...
//   root->adMob = AdMobAsV3::create(stage, s);
//
// Every request (its unit id, the content rating and the tags) is recorded in
// the request log as admob://KIND?unit=..&rating=..&tfcd=..&tfua=..&npa=..,
// and the initialisation as admob://initialize?app=.., so scripts can check
// what was asked and when. Log lines start with "[AdMob] ".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdController.h"
#include "extensions/ads/AdNetwork.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"

namespace rt {
class Stage;
}

namespace ovrilla {

// What the controller needs of the consent gate.
struct AdConsent {
  std::function<bool()> isInit;
  std::function<bool()> isIBA;
  std::function<bool()> isCoppa;
  std::function<bool()> isCoppaEU;
  std::function<std::string()> contentRating;  // "" when the answers name none
  // Sends CONSENT_ACQUIRE each time the consent forms close.
  std::shared_ptr<rt::EventDispatcher> events;
};

class AdMobAsV3 : public AdController {
 public:
  static constexpr const char* LOG_PREFIX = "[AdMob] ";
  static constexpr const char* CONSENT_ACQUIRE = "CONSENT_ACQUIRE";
  static constexpr const char* OVERLAY_NAME = "loadingMessageAd";
  static constexpr const char* OVERLAY_SYMBOL = "Loading";
  static constexpr const char* COVER_NAME = "adBlackCover";

  // Events (each equal to its name).
  static constexpr const char* DESTROY_BANNER = "DESTROY_BANNER";
  static constexpr const char* LEAVE_APPLICATION = "LEAVE_APPLICATION";
  static constexpr const char* TIMER_ENDED = "TIMER_ENDED";
  static constexpr const char* SCREEN_PRESENTED = "SCREEN_PRESENTED";
  static constexpr const char* REWARDED_OPENED = "REWARDED_OPENED";
  static constexpr const char* REWARDED_STARTED = "REWARDED_STARTED";
  static constexpr const char* REWARDED_REWARDED = "REWARDED_REWARDED";
  static constexpr const char* REWARDED_CLOSED = "REWARDED_CLOSED";

  static constexpr double ACTIVATE_TIME_DELAY = 7000;
  static constexpr double ACTIVATE_TIME_DELAY_REWARD = 2000;
  static constexpr double OVERLAY_SECONDS = 3;
  static constexpr double FADE_START_DELAY = 900;
  static constexpr double FADE_TIME = 100;
  static constexpr int SUB_BANNER_SPACE = 16;
  static constexpr int ACCENT_HEIGHT = 8;
  static constexpr uint32_t BACKING_COLOUR = 0x000000;
  static constexpr uint32_t ACCENT_COLOUR = 0xF4DE28;

  // AdMob's published sample units, used in test mode.
  static constexpr const char* SAMPLE_IOS_INTERSTITIAL = "ca-app-pub-3940256099942544/4411468910";
  static constexpr const char* SAMPLE_IOS_BANNER = "ca-app-pub-3940256099942544/2934735716";
  static constexpr const char* SAMPLE_IOS_REWARDED = "ca-app-pub-3940256099942544/1712485313";
  static constexpr const char* SAMPLE_INTERSTITIAL = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* SAMPLE_BANNER = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* SAMPLE_REWARDED = "ca-app-pub-3940256099942544/5224354917";

  // Interstitials shown in this run (a direct load counts too), and the limit.
  static int interstialShowedUp;
  static int interstialShowedUpMax;
  static bool isInit();

  struct Setup {
    std::shared_ptr<rt::ext::AdNetwork> network;  // null: ads are not supported
    AdConsent consent;
    std::string androidBanner, androidInterstitial, iosBanner, iosInterstitial;
    bool testMode = false;
    bool preloadInterstitials = true;
    std::string iosApplicationId;
    std::string androidRewarded, iosRewarded;
    std::vector<std::string> testDevices;  // the two configured test devices
    // The highest rating asked for until the consent answers name one.
    std::string contentRating = "T";
  };

  static std::shared_ptr<AdMobAsV3> create(rt::Stage& stage, Setup setup);
  AdMobAsV3(rt::Stage& stage, Setup setup);
  ~AdMobAsV3() override;

  bool isSupported() const override;
  double getScreenInche() const;
  bool isTablet() const;

  void showInterstitialAd(bool withOverlay) override;
  void loadInterstitialAd(bool autoDisplay = true, int maxDelaySecond = 0, bool preload = false);
  bool isInterstitialReady();
  void setPreloadInterstitial(bool on) { preload_ = on; }

  void showAdTop();
  void showAdBottom();
  void refreshAd();
  void destroyAd() override;
  void toggleAdVisibility();
  void setVisibility(bool visible) override;

  void showRewardAd();
  bool didReceiveReward() const { return rewardReceived_; }

  // State, for the game's scripts and tests.
  bool showAds() const { return showAds_; }
  bool deactivateMode() const { return deactivateMode_; }
  const std::string& contentRating() const { return contentRating_; }
  const std::string& bannerPosition() const { return bannerPosition_; }
  const std::string& interstitialUnitId() const { return interstitialId_; }
  std::shared_ptr<rt::MovieClip> overlay() const { return overlay_; }
  std::shared_ptr<rt::Shape> blackCover() const { return cover_; }
  std::shared_ptr<rt::Shape> backingStrip() const { return backing_; }
  std::shared_ptr<rt::Shape> accentStrip() const { return accent_; }
  bool initialized() const { return initialized_; }
  // The request the next load would carry (the current consent answers).
  rt::ext::AdRequest newRequest();
  // The request log's address of a load.
  static std::string requestAddress(rt::ext::AdKind kind, const std::string& unitId, const rt::ext::AdRequest& r);

  rt::Value getProperty(const std::string& name) const override;

 private:
  // Shows or hides the banner and its strips; false when the banner could not follow.
  bool applyVisibility(bool visible);
  void start();
  void initialise();
  void consentAcquired();
  bool loadWith(rt::ext::FullScreenAd& ad, rt::ext::AdKind kind, const std::string& unit);
  void preloadInterstitial();
  bool mayShowInterstitial() const;
  void showNow();
  void onInterstitial(const rt::ext::AdEvent& e);
  void onRewarded(const rt::ext::AdEvent& e);
  void onBanner(const rt::ext::AdEvent& e);
  void placeBanner(bool top);
  void drawStrips();
  void removeStrips();
  void addStrips();
  void openOverlay();
  void countdown();
  void overlayNotShown();
  void fadeOverlayThenClose();
  void closeMcLoading();
  void fadeCover();
  void removeOverlayAtOnce();
  void stopOverlayCountdown();
  void layCover();
  void startRequestTimer(int ticks, double firstDelayMs);
  void requestTimerTick();
  void stopRequestTimer();
  void onDeactivate();
  void onExiting();
  void onActivate();
  void send(const char* type);
  void log(const std::string& line) const;

  rt::Stage& stage_;
  Setup setup_;
  double stageWidth_ = 0, stageHeight_ = 0;
  bool supported_ = false;
  bool initialized_ = false;
  bool ios_ = false;
  std::string interstitialId_, bannerId_, rewardedId_;
  bool preload_ = true;
  std::shared_ptr<rt::ext::FullScreenAd> interstitial_, rewarded_;
  std::shared_ptr<rt::ext::BannerAd> banner_;
  // The tags the interstitial in the network was last asked with.
  std::optional<rt::ext::AdRequest> interstitialRequest_;

  bool showAds_ = true;
  bool deactivateMode_ = false;
  double lastActivation_ = 0;
  std::shared_ptr<rt::MovieClip> overlay_;
  int overlayProgress_ = 0;
  rt::Listener overlayTick_;
  rt::Scheduler::Id requestTimer_ = 0;
  int timerTicksLeft_ = 0;  // 0: no end
  bool timerEndless_ = false;
  std::string contentRating_ = "T";
  std::string bannerPosition_;
  std::shared_ptr<rt::Shape> backing_, accent_, cover_;
  bool bannerVisible_ = true;
  bool rewardReceived_ = false;
  rt::Listener onConsent_, onDeactivate_, onExiting_, onActivate_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ovrilla
