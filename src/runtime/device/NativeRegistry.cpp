/*
 * Builds the shared registry on first use, enters the application object with the configured
 * identifier, and never destroys it.
 */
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

}  // namespace rt::device
