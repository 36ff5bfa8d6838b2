#pragma once
// The wrapper of the publisher's promotion native extension
// "com.promvista.Plugin": a single service object over the native context,
// the version and implementation texts, the device's unique identifier, and
// the package-removed notices as PackageManagerEvent.
//
//   extension::Promvista::setContext(registry.get<PromotionPlugin>(PromotionPlugin::kName));
//   auto& p = extension::Promvista::service();
//   std::string id = p.uniqueId();                  // type "vendor"
//   p.addEventListener(PackageManagerEvent::PACKAGE_REMOVED, listener);
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/EventDispatcher.h"

namespace rt::ext {
class PromotionPlugin;
}

namespace ovrilla::extension {

class Version {
 public:
  static constexpr const char* VERSION = "1.0.119";
};

class PackageManagerEvent : public rt::Event {
 public:
  static constexpr const char* PACKAGE_REMOVED = "packagemanager:packageremoved";
  PackageManagerEvent(std::string type, std::optional<std::string> packageName)
      : rt::Event(std::move(type)), packageName(std::move(packageName)) {}
  std::optional<std::string> packageName;
};

// An "error" event from the native side; its text is the status level.
class ExtensionErrorEvent : public rt::Event {
 public:
  explicit ExtensionErrorEvent(std::string text) : rt::Event("error"), text(std::move(text)) {}
  std::string text;
};

class Promvista : public rt::EventDispatcher {
 public:
  static constexpr const char* EXTENSION_ID = "com.promvista.Plugin";
  static constexpr const char* VERSION = Version::VERSION;
  static constexpr const char* VERSION_DEFAULT = "0";
  static constexpr const char* IMPLEMENTATION_DEFAULT = "unknown";
  static constexpr const char* VENDOR = "vendor";

  // The native context the next service() is made on (null: none on this device).
  static void setContext(std::shared_ptr<rt::ext::PromotionPlugin> context);
  // The single wrapper, made on first use; throws "The native extension
  // context could not be created" without a context.
  static Promvista& service();
  static bool hasService();
  static bool isSupported();
  // Forgets the singleton.
  static void dispose();

  // Throws "The singleton has already been created. Use Promvista.service to
  // access the functionality" when one exists.
  explicit Promvista(std::shared_ptr<rt::ext::PromotionPlugin> context);
  ~Promvista() override;

  void init(const std::string& key = "");
  std::string version() const { return VERSION; }
  std::string nativeVersion();
  std::string implementation();
  std::string uniqueId(const std::string& type = VENDOR);
  // For PACKAGE_REMOVED the native watch is started too (a failure is ignored).
  void addEventListener(const std::string& type, const rt::Listener& listener);

 private:
  void statusEvent(const std::string& code, const std::string& level);
  std::shared_ptr<rt::ext::PromotionPlugin> context_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ovrilla::extension
