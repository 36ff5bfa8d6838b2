#pragma once
// The publisher's promotion extension "com.promvista.Plugin", seen from the
// game: native calls that answer text (or fail), a device identifier made
// once and kept, and status events ("extension:error", and
// "packagemanager:packageremoved" with {"packageName": ...} as its level
// text) for the wrapper to turn into its own events.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "extensions/KeyValueStore.h"
#include "extensions/Registry.h"

namespace rt::ext {

struct PromotionStatus {
  std::string code;
  std::string level;
};

class PromotionPlugin : public Extension {
 public:
  static constexpr const char* kName = "com.promvista.Plugin";
  static constexpr const char* kPackageRemoved = "packagemanager:packageremoved";
  static constexpr const char* kExtensionError = "extension:error";
  static constexpr const char* kVendor = "vendor";
  std::string extensionName() const override { return kName; }

  virtual bool isSupported() const = 0;
  // Nothing when the native call fails; the wrapper then uses its defaults.
  virtual std::optional<std::string> nativeVersion() = 0;
  virtual std::optional<std::string> implementation() = 0;
  // The same identifier for a type on every call and every run.
  virtual std::optional<std::string> deviceUniqueId(const std::string& type) = 0;
  // Starts the native watch behind an event type; false when it failed.
  virtual bool addEventListener(const std::string& type) = 0;
  // Status events come from the loop.
  virtual void setStatusListener(std::function<void(const PromotionStatus&)> listener) = 0;
};

// The desktop side: a kept random identifier, no package notices.
class LocalPromotionPlugin : public PromotionPlugin {
 public:
  explicit LocalPromotionPlugin(std::shared_ptr<KeyValueStore> store);

  bool isSupported() const override { return true; }
  std::optional<std::string> nativeVersion() override;
  std::optional<std::string> implementation() override;
  std::optional<std::string> deviceUniqueId(const std::string& type) override;
  bool addEventListener(const std::string& type) override;
  void setStatusListener(std::function<void(const PromotionStatus&)> listener) override;

  bool watchesPackages() const { return watchingPackages_; }
  // A fresh random identifier in the 8-4-4-4-12 hexadecimal form.
  static std::string makeUuid();
  static bool looksLikeUuid(const std::string& text);

 protected:
  void sendStatus(PromotionStatus status);
  bool callsFail_ = false;

 private:
  std::shared_ptr<KeyValueStore> store_;
  std::optional<std::string> sessionId_;  // when the store could not keep it
  bool watchingPackages_ = false;
  std::shared_ptr<std::function<void(const PromotionStatus&)>> listener_;
};

// The fake: package-removed notices and errors on demand, failing calls.
class FakePromotionPlugin final : public LocalPromotionPlugin {
 public:
  using LocalPromotionPlugin::LocalPromotionPlugin;
  // Sent only while the package watch is on, like the native side.
  bool sendPackageRemoved(const std::string& packageName);
  void sendError(const std::string& text) { sendStatus({kExtensionError, text}); }
  // Makes the version, implementation and identifier calls fail.
  void setCallsFail(bool on) { callsFail_ = on; }
};

}  // namespace rt::ext
