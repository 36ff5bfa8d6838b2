/*
 * Reads the operating-system code and looks for the native-application facility when a Platform is
 * built, then derives the mobile flag from the code.
 */
#include "shell/boot/Platform.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/NativeRegistry.h"

namespace ovrilla {

// A code without a desktop name counts as mobile: "AND" gives true, "WIN" false, and an empty code
// true.
bool Platform::isMobileCode(const std::string& os) {
  for (const char* desktop : {"WIN", "MAC", "LNX"})
    if (os.find(desktop) != std::string::npos) return false;
  return true;
}

Platform::Platform() {
  platformOS = rt::device::DeviceInfo::current().versionText.substr(0, 3);
  rt::guard("native application lookup", [&] {
    nativeApp = rt::device::NativeRegistry::instance().get<rt::device::NativeApplication>(
                    rt::device::NativeRegistry::kApplication) != nullptr;
  });
  mobile = isMobileCode(platformOS);
  rt::log("[Platform] os " + platformOS + ", native application " + (nativeApp ? "yes" : "no") + ", mobile " +
          (mobile ? "yes" : "no"));
}

}  // namespace ovrilla
