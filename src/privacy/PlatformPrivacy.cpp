/*
 * Fills in the platform facts once, at construction, from the device's version text and the native
 * application registered with the runtime.
 */
#include "privacy/PlatformPrivacy.h"

#include "runtime/core/Guard.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/NativeRegistry.h"

namespace ovrilla {

PlatformPrivacy::PlatformPrivacy() {
  platformOS = rt::device::DeviceInfo::current().versionText.substr(0, 3);
  rt::guard("native application lookup", [&] {
    auto app = rt::device::NativeRegistry::instance().get<rt::device::NativeApplication>(
        rt::device::NativeRegistry::kApplication);
    if (app) {
      nativeApp = true;
      applicationID = app->applicationId();
    }
  });
  // Assumed until a desktop code matches, so an empty or unknown code counts as mobile.
  mobile = true;
  for (const char* desktop : {"WIN", "MAC", "LNX"})
    if (platformOS.find(desktop) != std::string::npos) mobile = false;
}

}  // namespace ovrilla
