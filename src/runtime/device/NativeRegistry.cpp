#include "runtime/device/NativeRegistry.h"

#include "runtime/config/Config.h"

namespace rt::device {

NativeRegistry& NativeRegistry::instance() {
  static NativeRegistry* registry = [] {
    auto* r = new NativeRegistry;
    r->add(kApplication, std::make_shared<NativeApplication>(config::Config::current().applicationId));
    return r;
  }();
  return *registry;
}

void NativeRegistry::add(const std::string& name, std::shared_ptr<NativeFacility> facility) {
  if (!facility) {
    remove(name);
    return;
  }
  facilities_[name] = std::move(facility);
}

void NativeRegistry::remove(const std::string& name) { facilities_.erase(name); }

std::shared_ptr<NativeFacility> NativeRegistry::find(const std::string& name) const {
  auto it = facilities_.find(name);
  return it == facilities_.end() ? nullptr : it->second;
}

std::vector<std::string> NativeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [name, f] : facilities_) out.push_back(name);
  return out;
}

}  // namespace rt::device
