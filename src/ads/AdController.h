#pragma once
// What the game's screens ask of the ad controller. The shell holds one as
// GameRoot::adMob (null where the build has no ads) and calls it at the
// title's play button and at the replay gate; the ads module implements it:
//
//   class AdMobAsV3 : public ovrilla::AdController {
//    public:
//     bool isSupported() const override;
//     void showInterstitialAd(bool withOverlay) override;
//     void setVisibility(bool visible) override;
//   };
//   root->adMob = std::make_shared<AdMobAsV3>(...);
//
// After each showInterstitialAd the controller dispatches, on itself,
// SCREEN_DISMISSED when the ad was closed or FAILED_LOAD when none came; the
// shell goes on at the first of the two. The same three operations are also
// methods by name (adMob->call("setVisibility", {false})), for the callers
// that find the controller as the root's property "adMob" (the leave overlay).
#include "runtime/core/Value.h"
#include "runtime/display/EventDispatcher.h"

namespace ovrilla {

class AdController : public rt::EventDispatcher, public rt::Object {
 public:
  static constexpr const char* SCREEN_DISMISSED = "SCREEN_DISMISSED";
  static constexpr const char* FAILED_LOAD = "FAILED_LOAD";

  AdController() {
    defineMethod("isSupported", [this](const rt::Args&) { return rt::Value(isSupported()); });
    defineMethod("showInterstitialAd", [this](const rt::Args& a) {
      showInterstitialAd(a.empty() || a[0].toBool());
      return rt::Value();
    });
    defineMethod("setVisibility", [this](const rt::Args& a) {
      setVisibility(!a.empty() && a[0].toBool());
      return rt::Value();
    });
    defineMethod("destroyAd", [this](const rt::Args&) {
      destroyAd();
      return rt::Value();
    });
  }
  ~AdController() override = default;

  // Whether this device shows ads at all.
  virtual bool isSupported() const = 0;
  // Asks for an interstitial, behind the three-second loading screen when
  // withOverlay is set.
  virtual void showInterstitialAd(bool withOverlay) = 0;
  // Shows or hides the banner and its backing strips.
  virtual void setVisibility(bool visible) = 0;
  // Takes the banner and its strips away.
  virtual void destroyAd() = 0;
};

}  // namespace ovrilla
