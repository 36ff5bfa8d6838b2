// The facts of a desktop machine. A phone build replaces this file with its
// own collectDeviceInfo().
#include <sys/utsname.h>

#include <cstdlib>
#include <string>

#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/Locale.h"
#include "runtime/sdl/SdlLibrary.h"

namespace rt::device {

namespace {

#if defined(_WIN32)
constexpr const char* kOs = "WIN";
constexpr const char* kSystem = "Windows";
#elif defined(__APPLE__)
constexpr const char* kOs = "MAC";
constexpr const char* kSystem = "Mac OS";
#else
constexpr const char* kOs = "LNX";
constexpr const char* kSystem = "Linux";
#endif

std::string release() {
  utsname u{};
  if (uname(&u) != 0) return "0";
  return u.release;
}

}  // namespace

DeviceInfo collectDeviceInfo() {
  DeviceInfo info;
  info.versionText = std::string(kOs) + " " + release();
  info.manufacturer = std::string("Ovrilla ") + kSystem;
  info.language = languageFromEnvironment([](const char* name) { return std::getenv(name); });
  info.applicationId = config::Config::current().applicationId;
  // A headless run keeps the stage size so that every run sees the same screen.
  // A window has loaded SDL; nothing else asks it for the screen.
  if (!Loop::current().headless() && sdlApiLoaded() && sdlApi() && sdl().WasInit(SDL_INIT_VIDEO)) {
    SDL_DisplayMode mode;
    if (sdl().GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      info.screenWidth = mode.w;
      info.screenHeight = mode.h;
    }
    float ddpi = 0;
    if (sdl().GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
      info.dpi = ddpi;
      info.dpiKnown = true;
    }
  }
  rt::log("[Device] " + info.versionText + ", " + info.manufacturer + ", language " + info.language + ", screen " +
          std::to_string(info.screenWidth) + " x " + std::to_string(info.screenHeight));
  return info;
}

}  // namespace rt::device
