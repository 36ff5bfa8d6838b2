#pragma once
// The advertising-identifier service: the device's advertising id and the
// user's limit-ad-tracking setting, answered once, later, per request.
// Desktops have none (isSupported false). The fake answers as scripted:
// after a delay, or never.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "extensions/Registry.h"

namespace rt::ext {

struct AdvertisingIdAnswer {
  std::string id;
  bool limitAdTracking = false;  // true: the user has limited ad tracking
};

class AdvertisingIdService : public Extension {
 public:
  static constexpr const char* kName = "ovrilla.AdvertisingId";
  std::string extensionName() const override { return kName; }

  virtual void init(const std::string& key) = 0;
  virtual bool isSupported() const = 0;
  // The answer comes from the loop, at most once per request. An unsupported
  // service never answers.
  virtual void requestId(std::function<void(const AdvertisingIdAnswer&)> onAnswer) = 0;
};

class DesktopAdvertisingIdService final : public AdvertisingIdService {
 public:
  void init(const std::string& key) override {}
  bool isSupported() const override { return false; }
  void requestId(std::function<void(const AdvertisingIdAnswer&)> onAnswer) override;
};

class FakeAdvertisingIdService final : public AdvertisingIdService {
 public:
  void init(const std::string& key) override { initialized_ = true; }
  bool isSupported() const override { return supported_; }
  void requestId(std::function<void(const AdvertisingIdAnswer&)> onAnswer) override;

  void setSupported(bool on) { supported_ = on; }
  // Later requests are answered with this, delayMs after they are made.
  void answerAfter(double delayMs, AdvertisingIdAnswer answer);
  // Later requests wait until answerPending() (or forever).
  void neverAnswer() { answer_.reset(); }
  // Answers every waiting request now (from the loop); false when none waits.
  bool answerPending(AdvertisingIdAnswer answer);
  bool initialized() const { return initialized_; }
  int requests() const { return requests_; }

 private:
  bool supported_ = true;
  bool initialized_ = false;
  int requests_ = 0;
  double delayMs_ = 0;
  std::optional<AdvertisingIdAnswer> answer_ = AdvertisingIdAnswer{"00000000-0000-4000-8000-000000000000", false};
  std::vector<std::function<void(const AdvertisingIdAnswer&)>> waiting_;
};

}  // namespace rt::ext
