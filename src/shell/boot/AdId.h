#pragma once
// Fetches the device's advertising identifier and its limit-ad-tracking flag
// once, and tells the class-wide listeners with IDFA_RECEIVED when they are
// known, or known to be unavailable: at once when the service is missing or
// unsupported, and after ANSWER_WAIT_MS when a supported service never
// answers: it then counts as unsupported, the identifier stays unknown and a
// late answer is ignored.
//
//   AdId::addEventListener(AdId::IDFA_RECEIVED, rt::listen([](rt::Event&) {
//     auto id = AdId::instance().id();  // std::nullopt when unavailable
//   }));
//   AdId::init(advertisingIdService);
#include <memory>
#include <optional>
#include <string>

#include "extensions/advertising/AdvertisingId.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/EventDispatcher.h"

namespace ovrilla {

class AdId {
 public:
  static constexpr const char* IDFA_RECEIVED = "IDFA_RECEIVED";
  static constexpr double ANSWER_WAIT_MS = 3000;

  // Only init can make one; a construction without it fails.
  class Token {
    Token() = default;
    friend class AdId;
  };

  // Makes the one instance when there is none and starts the request.
  // service: the platform's identifier service (null: none on this device).
  static void init(std::shared_ptr<rt::ext::AdvertisingIdService> service = nullptr,
                   double answerWaitMs = ANSWER_WAIT_MS);
  // Throws "Call init method first" before init.
  static AdId& instance();
  static bool exists();
  // Whether the identifier service exists on this device (false before init,
  // and after the service let the wait run out).
  static bool isSupported();
  // Drops the instance and every class-wide listener (tests).
  static void reset();

  // Throws "Instantiate with init() first" without the token.
  AdId(const Token* token, std::shared_ptr<rt::ext::AdvertisingIdService> service, double answerWaitMs);
  ~AdId();
  AdId(const AdId&) = delete;
  AdId& operator=(const AdId&) = delete;

  // The identifier; none where it is unavailable.
  const std::optional<std::string>& id() const { return id_; }
  // The service's limit-ad-tracking flag: true means the user limited ad tracking.
  bool trackingEnabled() const { return trackingEnabled_; }
  bool answered() const { return answered_; }

  // The class-wide dispatcher that carries IDFA_RECEIVED.
  static void addEventListener(const std::string& type, const rt::Listener& listener);
  static void removeEventListener(const std::string& type, const rt::Listener& listener);
  static bool hasEventListener(const std::string& type);
  static bool dispatchEvent(rt::Event& e);
  static bool willTrigger(const std::string& type) { return hasEventListener(type); }

 private:
  void start();
  void settle(std::optional<rt::ext::AdvertisingIdAnswer> answer, const char* how);

  std::shared_ptr<rt::ext::AdvertisingIdService> service_;
  double answerWaitMs_;
  std::optional<std::string> id_;
  bool trackingEnabled_ = false;
  bool answered_ = false;
  rt::Scheduler::Id waitTimer_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ovrilla
