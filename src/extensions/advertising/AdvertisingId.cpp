/*
 * Handles requests for an advertising identifier: the desktop service logs and drops them, while
 * the fake answers by timer when an answer is set, or keeps the callback until answerPending()
 * releases it.
 */
#include "extensions/advertising/AdvertisingId.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

namespace rt::ext {

void DesktopAdvertisingIdService::requestId(std::function<void(const AdvertisingIdAnswer&)>) {
  rt::log("[AdvertisingId] not supported on this device, no identifier");
}

void FakeAdvertisingIdService::requestId(std::function<void(const AdvertisingIdAnswer&)> onAnswer) {
  ++requests_;
  if (!supported_) {
    rt::log("[AdvertisingId] not supported on this device, no identifier");
    return;
  }
  if (!answer_) {
    waiting_.push_back(std::move(onAnswer));
    return;
  }
  // The answer is copied now, so a later answerAfter() or neverAnswer() does not change this
  // request.
  rt::Loop::current().setTimeout(delayMs_, [answer = *answer_, fn = std::move(onAnswer)] {
    rt::guard("advertising id answer", [&] { fn(answer); });
  });
}

void FakeAdvertisingIdService::answerAfter(double delayMs, AdvertisingIdAnswer answer) {
  delayMs_ = delayMs;
  answer_ = std::move(answer);
}

bool FakeAdvertisingIdService::answerPending(AdvertisingIdAnswer answer) {
  if (waiting_.empty()) return false;
  // Emptied before posting, so a second call returns false and no callback is answered twice.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& fn : waiting)
    rt::Loop::current().post([answer, fn = std::move(fn)] {
      rt::guard("advertising id answer", [&] { fn(answer); });
    });
  return true;
}

}  // namespace rt::ext
