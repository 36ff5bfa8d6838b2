#pragma once
// What the consent endpoint is told about the platform and the application:
// the runtime's three-letter operating-system code and the application
// identifier the native-application object reports ("none" without one).
#include <string>

namespace ovrilla {

class PlatformPrivacy {
 public:
  PlatformPrivacy();

  bool nativeApp = false;
  bool mobile = false;  // none of "WIN", "MAC", "LNX" in platformOS
  std::string platformOS;
  std::string applicationID = "none";
};

}  // namespace ovrilla
