#pragma once
// The ad network extension: initialise it with an application id, then make
// interstitials, rewarded videos and banners. Every ad reports its events
// through one listener, always from the loop (never inside the call that
// caused them), so a caller may safely start the next load from a handler.
//
//   auto ad = network->createInterstitial(unitId);
//   ad->setListener([](const AdEvent& e) { ... });
//   ad->load(request);   // later: Loaded or Error(code)
//   ad->show();          // later: Opened, then Closed
#include <functional>
#include <memory>
#include <string>

#include "extensions/Registry.h"
#include "extensions/ads/AdTypes.h"

namespace rt::ext {

using AdListener = std::function<void(const AdEvent&)>;

// One full-screen ad (interstitial or rewarded video).
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual AdKind kind() const = 0;
  virtual std::string unitId() const = 0;
  virtual void setListener(AdListener listener) = 0;
  // False when the load cannot even start (not initialised, no unit id).
  virtual bool load(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // False when nothing is loaded; a loaded ad is used up by showing it.
  virtual bool show() = 0;
};

class BannerAd {
 public:
  virtual ~BannerAd() = default;
  virtual std::string unitId() const = 0;
  virtual void setListener(AdListener listener) = 0;
  virtual bool load(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void place(BannerHAlign h, BannerVAlign v) = 0;
  // Showing or hiding a banner that is not loaded or was destroyed fails.
  virtual bool show() = 0;
  virtual bool hide() = 0;
  virtual bool isVisible() const = 0;
  virtual void destroy() = 0;
  // In screen pixels; zero until loaded.
  virtual PixelSize sizePx() const = 0;
};

class AdNetwork : public Extension {
 public:
  static constexpr const char* kName = "ovrilla.AdMob";
  std::string extensionName() const override { return kName; }

  virtual bool isSupported() const = 0;
  virtual void initialize(const std::string& applicationId) = 0;
  virtual bool isInitialized() const = 0;
  virtual bool isInterstitialSupported() const = 0;
  virtual bool isRewardedSupported() const = 0;
  virtual std::shared_ptr<FullScreenAd> createInterstitial(const std::string& unitId) = 0;
  virtual std::shared_ptr<FullScreenAd> createRewarded(const std::string& unitId) = 0;
  // The smart-banner size: full screen width, height by screen class.
  virtual std::shared_ptr<BannerAd> createBanner(const std::string& unitId) = 0;
};

}  // namespace rt::ext
