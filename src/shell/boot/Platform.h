#pragma once
// What the game needs to know of the platform it runs on: the runtime's
// three-letter operating-system code, whether the native-application
// facility exists, and whether this is a phone or tablet. Made by whoever
// needs it; each construction logs the three facts once.
//
//   Platform p;
//   if (p.mobile) ... else if (p.platformOS == "LNX") ...
#include <string>

namespace ovrilla {

class Platform {
 public:
  Platform();

  std::string platformOS;  // "WIN", "MAC", "LNX", "AND", "IOS", ...
  bool nativeApp = false;
  bool mobile = false;  // none of "WIN", "MAC" and "LNX" in platformOS

  static bool isMobileCode(const std::string& os);
};

}  // namespace ovrilla
