/*
 * Asks the advertising id service once for an identifier and tells listeners when the matter is
 * settled, with or without one. init stores the single instance and starts the request; an answer,
 * the end of the wait or an unsupported service then leads to settle, which stores the result and
 * sends the event. The instance, the supported flag and the dispatcher are separate statics, so
 * listeners can be added before init.
 */
#include "shell/boot/AdId.h"

#include <stdexcept>

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"

namespace ovrilla {

namespace {

constexpr const char* kLog = "[AdId] ";

std::unique_ptr<AdId>& slot() {
  static std::unique_ptr<AdId> instance;
  return instance;
}

bool& supportedFlag() {
  static bool supported = false;
  return supported;
}

rt::EventDispatcher& dispatcher() {
  static rt::EventDispatcher d;
  return d;
}

}  // namespace

AdId::AdId(const Token* token, std::shared_ptr<rt::ext::AdvertisingIdService> service, double answerWaitMs)
    : service_(std::move(service)), answerWaitMs_(answerWaitMs) {
  // init passes the address of a local Token; a null pointer is refused.
  if (!token) throw std::logic_error("Instantiate with init() first");
}

AdId::~AdId() {
  // At program end the loop may be gone before this object, so it is asked for first.
  if (waitTimer_ && rt::Loop::exists()) rt::Loop::current().clearTimer(waitTimer_);
}

void AdId::init(std::shared_ptr<rt::ext::AdvertisingIdService> service, double answerWaitMs) {
  if (slot()) return;
  Token token;
  slot() = std::make_unique<AdId>(&token, std::move(service), answerWaitMs);
  // Listeners may read instance() while the answer is sent from here.
  slot()->start();
}

AdId& AdId::instance() {
  if (!slot()) throw std::logic_error("Call init method first");
  return *slot();
}

bool AdId::exists() { return slot() != nullptr; }
bool AdId::isSupported() { return supportedFlag(); }

void AdId::reset() {
  slot().reset();
  supportedFlag() = false;
  dispatcher().removeAllListeners();
}

void AdId::start() {
  bool supported = false;
  if (service_) {
    rt::guard("advertising id init", [&] {
      service_->init("");
      // Set only after the service's init returns, so a failure there leaves it false.
      supported = service_->isSupported();
    });
  }
  supportedFlag() = supported;
  if (!supported) {
    settle(std::nullopt, "the identifier service is not supported here");
    return;
  }
  // Both callbacks may outlive this object; they test this before touching any member.
  std::weak_ptr<int> alive = life_;
  // The wait starts before the request, so that an answer given at once finds a timer to clear.
  waitTimer_ = rt::Loop::current().setTimeout(answerWaitMs_, [this, alive] {
    if (alive.expired()) return;
    // This timer has fired, so settle must not clear it.
    waitTimer_ = 0;
    if (answered_) return;
    // From here on the service counts as absent, for every reader alike.
    supportedFlag() = false;
    settle(std::nullopt, "no identifier answer in time; going on without one");
  });
  rt::guard("advertising id request", [&] {
    service_->requestId([this, alive](const rt::ext::AdvertisingIdAnswer& answer) {
      if (alive.expired()) return;
      if (answered_) {
        rt::log(std::string(kLog) + "identifier answer after the wait ended; ignored");
        return;
      }
      settle(answer, "identifier received");
    });
  });
}

void AdId::settle(std::optional<rt::ext::AdvertisingIdAnswer> answer, const char* how) {
  // Everything is stored before the event goes out, so a listener reads the final state. The event
  // is also sent when no identifier came, and id_ is then empty.
  answered_ = true;
  if (waitTimer_) {
    rt::Loop::current().clearTimer(waitTimer_);
    waitTimer_ = 0;
  }
  if (answer) {
    id_ = answer->id;
    trackingEnabled_ = answer->limitAdTracking;
  } else {
    id_.reset();
    trackingEnabled_ = false;
  }
  rt::log(std::string(kLog) + how + (trackingEnabled_ ? " (ad tracking limited)" : ""));
  rt::Event e(IDFA_RECEIVED);
  dispatchEvent(e);
}

void AdId::addEventListener(const std::string& type, const rt::Listener& listener) {
  dispatcher().addEventListener(type, listener);
}

void AdId::removeEventListener(const std::string& type, const rt::Listener& listener) {
  dispatcher().removeEventListener(type, listener);
}

bool AdId::hasEventListener(const std::string& type) { return dispatcher().hasEventListener(type); }

bool AdId::dispatchEvent(rt::Event& e) { return dispatcher().dispatchEvent(e); }

}  // namespace ovrilla
