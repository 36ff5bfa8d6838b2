#pragma once
// Native-application facilities (ad network, rating service, wallpaper
// setter, promotion plugin, ...) looked up by name. An extension registers an
// object under its name; the game asks for it and treats a missing one as
// "not on this device".
//
//   NativeRegistry::instance().add("com.promvista.Plugin", plugin);
//   if (auto p = NativeRegistry::instance().get<PromvistaPlugin>("com.promvista.Plugin")) ...
#include <memory>
#include <string>

#include "runtime/core/NamedRegistry.h"

namespace rt::device {

class NativeFacility {
 public:
  virtual ~NativeFacility() = default;
  // False when the facility exists but cannot work on this device.
  virtual bool isSupported() const { return true; }
};

// The application object every build has: it knows the application identifier.
class NativeApplication : public NativeFacility {
 public:
  explicit NativeApplication(std::string id) : id_(std::move(id)) {}
  const std::string& applicationId() const { return id_; }

 private:
  std::string id_;
};

class NativeRegistry : public NamedRegistry<NativeFacility> {
 public:
  static constexpr const char* kApplication = "NativeApplication";

  // The shared registry; it starts with the NativeApplication entry.
  static NativeRegistry& instance();
};

}  // namespace rt::device
