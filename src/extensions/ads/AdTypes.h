#pragma once
// What an ad request carries and what an ad reports back.
#include <string>
#include <vector>

namespace rt::ext {

enum class AdKind { Interstitial, Rewarded, Banner };

// Built anew for every load: the consent answers decide the tags.
struct AdRequest {
  std::string maxAdContentRating = "T";  // "G", "PG", "T" or "MA"
  bool tagForChildDirectedTreatment = false;
  bool tagForUnderAgeOfConsent = false;
  // The user did not agree to interest-based ads: non-personalised ads only
  // (AdMob's "npa" extra).
  bool nonPersonalizedAds = false;
  std::vector<std::string> testDeviceIds;
};

enum class AdEventType {
  Loaded,
  Error,            // errorCode says why
  Opened,
  VideoStarted,     // rewarded only
  Rewarded,         // rewarded only: rewardAmount, rewardType
  Closed,
  LeftApplication,
};

struct AdEvent {
  AdEvent() = default;
  AdEvent(AdKind k, AdEventType t, int code = 0) : kind(k), type(t), errorCode(code) {}
  AdKind kind = AdKind::Interstitial;
  AdEventType type = AdEventType::Loaded;
  int errorCode = 0;
  int rewardAmount = 0;
  std::string rewardType;
};

// The network's error codes, as the ad controller logs them.
namespace AdError {
inline constexpr int InternalError = 0;
inline constexpr int InvalidRequest = 1;
inline constexpr int NetworkError = 2;
inline constexpr int NoFill = 3;
}  // namespace AdError

// Where a banner sits on the screen.
enum class BannerHAlign { Left, Center, Right };
enum class BannerVAlign { Top, Middle, Bottom };

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

const char* toText(AdKind kind);
const char* toText(AdEventType type);

}  // namespace rt::ext
