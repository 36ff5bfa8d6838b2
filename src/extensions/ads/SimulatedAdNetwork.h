#pragma once
// An ad network that serves test ads without a network: a load answers after
// a settable latency (virtual time when headless) with either a fill or an
// error code; a shown ad goes to the AdPresenter and closes when the player
// (or the presenter) closes it. The desktop build and the test fake are both
// made of it, with different settings and presenters.
#include <memory>
#include <string>

#include "extensions/ads/AdNetwork.h"
#include "extensions/ads/AdPresenter.h"
#include "extensions/ads/AdRequestLog.h"

namespace rt::ext {

// What the simulated network answers. Changes apply to loads started later.
struct AdBehaviour {
  bool supported = true;
  bool interstitialSupported = true;
  bool rewardedSupported = true;
  bool fill = true;
  int errorCode = AdError::NoFill;  // sent when fill is off
  double latencyMs = 800;
  int screenWidthPx = 1280, screenHeightPx = 768;
  bool rewardOnClose = true;  // a rewarded video closed after playing grants its reward
  int rewardAmount = 1;
  std::string rewardType = "reward";
};

// AdMob's smart-banner height for a screen height, both in pixels at
// density 1: 32 up to 400, 50 up to 720, 90 above.
PixelSize smartBannerSize(int screenWidthPx, int screenHeightPx);

class SimulatedAdNetwork : public AdNetwork {
 public:
  explicit SimulatedAdNetwork(std::shared_ptr<AdPresenter> presenter, AdBehaviour behaviour = {});
  ~SimulatedAdNetwork() override;

  bool isSupported() const override;
  void initialize(const std::string& applicationId) override;
  bool isInitialized() const override;
  bool isInterstitialSupported() const override;
  bool isRewardedSupported() const override;
  std::shared_ptr<FullScreenAd> createInterstitial(const std::string& unitId) override;
  std::shared_ptr<FullScreenAd> createRewarded(const std::string& unitId) override;
  std::shared_ptr<BannerAd> createBanner(const std::string& unitId) override;

  AdBehaviour& behaviour();
  AdRequestLog& requestLog();
  void setPresenter(std::shared_ptr<AdPresenter> presenter);

  // The player taps the ad that is open (or the banner): the ad reports
  // LeftApplication (a banner: Opened, LeftApplication, Closed). False when
  // nothing is there to tap.
  bool tapOpenAd();
  bool tapBanner();

  struct Context;  // shared with the ads, which may outlive the network

 private:
  std::shared_ptr<Context> ctx_;
};

}  // namespace rt::ext
